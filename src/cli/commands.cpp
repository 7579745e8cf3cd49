#include "cli/commands.h"

#include "platform/random.h"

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

// One line, whatever the message holds: line ends become blanks, and every
// other control byte (a NUL or an escape sequence from a file among them) is
// shown as \xNN instead of reaching the terminal.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r') {
            line += ' ';
        } else if (byte < 0x20 || byte == 0x7f) {
            static constexpr char hex[] = "0123456789abcdef";
            line += "\\x";
            line += hex[byte >> 4];
            line += hex[byte & 15];
        } else {
            line += c;
        }
    }
    return line;
}

int Fail(const Command& command, const std::string& message)
{
    std::fflush(stdout);
    Note(command.Name, message);
    return 2;
}

} // namespace

void Note(const char* command, const std::string& text)
{
    const std::string line = "vyre-cli " + std::string(command) + ": " + OneLine(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void StderrDataErrors::reportDataError(const std::string& text, int position)
{
    if (told_) {
        ++more_;
        return;
    }
    told_ = true;
    Note(command_, "'" + text + "' does not convert at position " + std::to_string(position));
}

void StderrDataErrors::End()
{
    if (more_ > 0)
        Note(command_, std::to_string(more_) + (more_ == 1 ? " more number" : " more numbers") +
                           " in the same load do not convert");
    more_ = 0;
    told_ = false;
}

void SaveFailed(const std::string& option, const std::string& path, const std::string& error)
{
    if (error.find(path) != std::string::npos)
        throw UsageError(option + ": " + error);
    throw UsageError(option + ": cannot write " + path + (error.empty() ? "" : ": " + error));
}

int RunCommand(const Command& command, int argc, char** argv)
{
    int status = 0;
    try {
        const OptionParser parser = command.Options();
        const ParsedOptions options = parser.Parse(argc, argv);
        if (options.HelpRequested()) {
            std::fputs(parser.Help().c_str(), stdout);
        } else {
            // A run never ends in an output that could not be written.
            parser.CheckOutputs(options);
            status = command.Run(options);
        }
    } catch (const UsageError& error) {
        return Fail(command, error.message());
    } catch (const platform::DrawsExhausted& exhausted) {
        return Fail(command, std::string("--draws: ") + exhausted.what());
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
