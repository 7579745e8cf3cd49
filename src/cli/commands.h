#pragma once

// The commands of vyre-cli, one row each in the table of commands.cpp. A
// command declares its options once (Options) and runs on what the parser
// read (Run). Run returns the exit status (0) or throws UsageError; the table
// prints that as one line, "vyre-cli NAME: message", with exit status 2.

#include "cli/option_parser.h"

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
