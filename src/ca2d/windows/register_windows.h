#pragma once

namespace app {
class WindowTable;
}

namespace ca2d {

// Adds this subsystem's windows to the program's window table, in the order
// they are created at start-up.
void RegisterCa2dWindows(app::WindowTable& table);

} // namespace ca2d
