#pragma once

namespace app {
class WindowTable;
}

namespace flock25d {

// Adds this subsystem's windows to the program's window table, in the order
// they are created at start-up.
void RegisterFlock25dWindows(app::WindowTable& table);

} // namespace flock25d
