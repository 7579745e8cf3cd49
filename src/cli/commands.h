#pragma once

namespace cli {

// Each command gets the arguments after its name and returns the exit status:
// 0 on success, 2 on bad arguments or unreadable input (one line on stderr).
int runCa2d(int argc, char** argv);
int runCa3d(int argc, char** argv);
int runFlock25d(int argc, char** argv);

} // namespace cli
