#pragma once

// The keys a frame-driven scene acts on. Keys are read once a frame, so a key
// pressed and released between two frames (a short tap) would otherwise go
// unseen: a press counts for the next frame whether or not the key is still
// down by then, and a held key counts for every frame until it is released.

#include <set>

namespace scenes {

class FrameKeys {
public:
    void Press(int key);
    void Release(int key);
    // The keys the frame now starting acts on: those held, and those pressed
    // since the last frame. The taps are then forgotten.
    std::set<int> TakeFrame();
    // Forgets every key (the window lost its keys, or closed).
    void Clear();

private:
    std::set<int> held_;
    std::set<int> pressed_; // since the last frame
};

} // namespace scenes
