#pragma once

// The commands of vyre-cli, one row each in the table of commands.cpp. A
// command declares its options once (Options) and runs on what the parser
// read (Run). Run returns the exit status (0) or throws UsageError; the table
// prints that as one line, "vyre-cli NAME: message", with exit status 2.

#include "cli/option_parser.h"
#include "platform/data_error_sink.h"

#include <string>
#include <vector>

namespace cli {

struct Command {
    const char* Name;
    const char* Summary;
    OptionParser (*Options)();
    int (*Run)(const ParsedOptions& options);
};

// Every command, in the order "vyre-cli --help" lists them.
const std::vector<Command>& Commands();

// Parses the arguments after the command's name, answers --help, runs the
// command, and turns every error into one line on stderr and exit status 2.
// Output that could not be written (a full disk) is an error too.
int RunCommand(const Command& command, int argc, char** argv);

// Throws the UsageError of a save that failed: "OPTION: cannot write PATH:
// why", naming the path once whatever the saving code said.
[[noreturn]] void SaveFailed(const std::string& option, const std::string& path, const std::string& error);

// Writes "vyre-cli COMMAND: text" as one line on stderr, with control bytes
// shown as \xNN (text from a file never reaches the terminal raw).
void Note(const char* command, const std::string& text);

// Numbers in a file that do not convert, told on stderr: the first one of a
// load in full, the others counted (a text file given where a bird file
// belongs shows one of its lines, not all). End() closes a load.
class StderrDataErrors final : public platform::DataErrorSink {
public:
    explicit StderrDataErrors(const char* command) : command_(command) {}
    ~StderrDataErrors() override { End(); }
    void reportDataError(const std::string& text, int position) override;
    void End();

private:
    const char* command_;
    int more_ = 0;
    bool told_ = false;
};

// The rows of the table.
Command Ca2dCommand();
Command Ca3dCommand();
Command Flock25dCommand();
Command TermitesCommand();
Command AntsCommand();
Command GrfCommand();
Command Flock3dCommand();
Command SweepCommand();
Command SweepMergeCommand();

} // namespace cli
