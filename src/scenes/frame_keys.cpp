/*
 * Keeps the keys held and the keys pressed since the last frame. TakeFrame merges both and forgets
 * only the presses, so a tap released between frames counts once.
 */
#include "scenes/frame_keys.h"

namespace scenes {

void FrameKeys::Press(int key)
{
    held_.insert(key);
    pressed_.insert(key);
}

void FrameKeys::Release(int key) { held_.erase(key); }

std::set<int> FrameKeys::TakeFrame()
{
    std::set<int> frame = held_;
    frame.insert(pressed_.begin(), pressed_.end());
    pressed_.clear();
    return frame;
}

void FrameKeys::Clear()
{
    held_.clear();
    pressed_.clear();
}

} // namespace scenes
