#include "cli/commands.h"

#include <cstdio>

namespace cli {

int runCa3d(int, char**)
{
    std::fprintf(stderr, "vyre-cli ca3d: not available yet\n");
    return 2;
}

} // namespace cli
