#pragma once

namespace app {
class WindowTable;
}

namespace ca3d {

// Adds this subsystem's windows to the program's window table, in the order
// they are created at start-up.
void RegisterCa3dWindows(app::WindowTable& table);

} // namespace ca3d
