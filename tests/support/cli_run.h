#pragma once

// Runs vyre-cli as a user would, from a shell, and reads back what it printed
// and wrote. Shared by the command-line tests.

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct CliOutcome {
    int status = -1;              // exit status; -1 when killed by a signal
    std::string outText;          // stdout as written
    std::vector<std::string> out; // stdout, line by line
    std::vector<std::string> err; // stderr, line by line
};

// The file's bytes (empty when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);
// The file's lines, without their line ends.
std::vector<std::string> ReadLines(const std::filesystem::path& path);
// Splits text into lines.
std::vector<std::string> SplitLines(const std::string& text);
// The path in single quotes, for the shell.
std::string ShellQuoted(const std::filesystem::path& path);

// Runs `cli arguments` with `folder` as the current folder; stdout and stderr
// go to files in that folder (stdout to `redirect` instead, when given, for
// example "/dev/full"). A run longer than `timeoutSeconds` (0: no limit) is
// killed and counts as a hang.
CliOutcome RunCli(const std::string& cli, const std::string& arguments, const std::filesystem::path& folder,
                  const std::string& redirect = "", int timeoutSeconds = 0);

} // namespace testing_support
