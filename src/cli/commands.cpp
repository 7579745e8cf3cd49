#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace cli {

const std::vector<Command>& Commands()
{
    static const std::vector<Command> table{
        Ca2dCommand(), Ca3dCommand(),    Flock25dCommand(), TermitesCommand(),   AntsCommand(),
        GrfCommand(),  Flock3dCommand(), SweepCommand(),    SweepMergeCommand(),
    };
    return table;
}

namespace {

// One line, whatever the message holds.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

int Fail(const Command& command, const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "vyre-cli %s: %s\n", command.Name, OneLine(message).c_str());
    return 2;
}

} // namespace

int RunCommand(const Command& command, int argc, char** argv)
{
    int status = 0;
    try {
        const OptionParser parser = command.Options();
        const ParsedOptions options = parser.Parse(argc, argv);
        if (options.HelpRequested()) {
            std::fputs(parser.Help().c_str(), stdout);
        } else {
            status = command.Run(options);
        }
    } catch (const UsageError& error) {
        return Fail(command, error.what());
    } catch (const std::bad_alloc&) {
        return Fail(command, "out of memory");
    } catch (const std::exception& error) {
        return Fail(command, error.what());
    }
    // Lines that never reached their file are a failure, not a success.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Fail(command, std::string("cannot write the output: ") + (errno ? std::strerror(errno) : "write error"));
    return status;
}

} // namespace cli
