#pragma once

namespace app {
class WindowTable;
}

namespace scenes {

// Adds the small scenes' windows (the torso and the tree walk) to the
// program's window table, in the order they are created at start-up.
void RegisterSceneWindows(app::WindowTable& table);

} // namespace scenes
