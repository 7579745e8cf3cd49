/*
 * Runs a command-line program from a shell in a chosen folder and reads back what it printed.
 * RunCli builds a single command line from ShellQuoted pieces and runs it with std::system. It
 * decodes the wait status into CliOutcome::status, then fills the outcome from the stdout and
 * stderr files through ReadFile and SplitLines.
 */
#include "support/cli_run.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>

namespace testing_support {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty range and so an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each '\n', and a trailing newline adds no empty line: "a\n\nb\n" gives {"a",
    // "", "b"}.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) { return SplitLines(ReadFile(path)); }

std::string ShellQuoted(const std::filesystem::path& path)
{
    // Built by appending: "'" + text + "'" trips a false -Wrestrict in g++ 12.
    std::string quoted(1, '\'');
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

CliOutcome RunCli(const std::string& cli, const std::string& arguments, const std::filesystem::path& folder,
                  const std::string& redirect, int timeoutSeconds)
{
    const std::filesystem::path out = folder / "stdout", err = folder / "stderr";
    // With cli "/bin/app", arguments "-v", folder "/tmp/x" and a 5-second limit, this becomes: cd
    // '/tmp/x' && timeout 5 '/bin/app' -v >'/tmp/x/stdout' 2>'/tmp/x/stderr'. The arguments go in
    // unquoted, so the caller's own shell syntax reaches the shell.
    std::string command = "cd " + ShellQuoted(folder) + " && ";
    if (timeoutSeconds > 0)
        command += "timeout " + std::to_string(timeoutSeconds) + " ";
    command += ShellQuoted(cli) + " " + arguments;
    command += " >" + (redirect.empty() ? ShellQuoted(out) : ShellQuoted(redirect));
    command += " 2>" + ShellQuoted(err);
    const int raw = std::system(command.c_str());
    CliOutcome outcome;
    // A run ended by a signal gives -1 here.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // When stdout went to `redirect`, outText and out stay empty.
    if (redirect.empty()) {
        outcome.outText = ReadFile(out);
        outcome.out = SplitLines(outcome.outText);
    }
    outcome.err = ReadLines(err);
    return outcome;
}

} // namespace testing_support
