// vyre-cli: the engines without windows, for batch runs and for checking them
// from outside. Each command lives in its own file and is one row of the
// table in commands.cpp.

#include "cli/commands.h"

#include <cstdio>
#include <string>

namespace {

std::string CommandNames()
{
    std::string names;
    for (const cli::Command& command : cli::Commands())
        names.append(names.empty() ? "" : "|").append(command.Name);
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string name = argc >= 2 ? argv[1] : "";
    for (const cli::Command& command : cli::Commands())
        if (name == command.Name)
            return cli::RunCommand(command, argc - 2, argv + 2);
    if (name == "--help" || name == "help") {
        std::printf("usage: vyre-cli COMMAND [options]; vyre-cli COMMAND --help lists its options\n\ncommands:\n");
        for (const cli::Command& command : cli::Commands())
            std::printf("  %-10s %s\n", command.Name, command.Summary);
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    std::fprintf(stderr, "vyre-cli: %s; usage: vyre-cli %s [options] (COMMAND --help lists its options)\n",
                 name.empty() ? "no command given" : ("unknown command '" + name + "'").c_str(),
                 CommandNames().c_str());
    return 2;
}
