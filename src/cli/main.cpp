// vyre-cli: the engines without windows, for batch runs and for checking them
// from outside. Each command lives in its own file.

#include "cli/commands.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "ca2d") == 0)
        return cli::runCa2d(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "ca3d") == 0)
        return cli::runCa3d(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "flock25d") == 0)
        return cli::runFlock25d(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: vyre-cli ca2d|ca3d|flock25d [options]  (see the README)\n");
    return 2;
}
