#pragma once

namespace app {
class WindowTable;
}

namespace creatures {

// Adds this subsystem's windows to the program's window table, in the order
// they are created at start-up.
void RegisterCreatureWindows(app::WindowTable& table);

} // namespace creatures
