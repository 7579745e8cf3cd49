#pragma once

namespace app {
class WindowTable;
}

namespace flock3d {

// Adds this subsystem's windows to the program's window table, in the order
// they are created at start-up.
void RegisterFlock3dWindows(app::WindowTable& table);

} // namespace flock3d
