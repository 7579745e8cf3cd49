#include "cli/commands.h"

#include <cstdio>

namespace cli {

int runCa2d(int, char**)
{
    std::fprintf(stderr, "vyre-cli ca2d: not available yet\n");
    return 2;
}

} // namespace cli
