#pragma once

// The one option parser of vyre-cli. A command declares each option once,
// with its kind and help text; the parser reads the arguments, answers
// "--help" with the command's usage, and turns every mistake (an unknown or
// repeated option, a missing value, a number or choice that does not fit, a
// missing required option) into one UsageError, which the command table
// prints as one line on stderr with exit status 2.
//
// Every command that draws random numbers takes "--seed N" and "--draws FILE"
// (declared here, once): ParsedOptions::Random() gives the run's random
// stream from them. A command that draws none says so (NoRandomNumbers).

#include "platform/random.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// A mistake in what the user typed, or input the command cannot use. The
// message is one line without the "vyre-cli COMMAND: " prefix.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message), message_(message) {}
    // The whole message, a NUL byte from a file included (what() ends there).
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// A WxH value: its sides, or the index of one of the option's named sizes.
struct SizeValue {
    int32_t width = 0, height = 0;
    int named = -1;
};

// The values given on one command line.
class ParsedOptions {
public:
    bool Has(const std::string& name) const { return values_.count(name) != 0; }
    // A flag's presence.
    bool Flag(const std::string& name) const { return Has(name); }
    // A text, choice or path option's value; nothing when not given.
    std::optional<std::string> Text(const std::string& name) const;
    // An integer option's value; nothing when not given.
    std::optional<int64_t> Integer(const std::string& name) const;
    // A real option's value; nothing when not given.
    std::optional<double> Real(const std::string& name) const;
    // A size option's value; nothing when not given.
    std::optional<SizeValue> Size(const std::string& name) const;
    // The run's random stream: the draws file of --draws, the seed of --seed,
    // else `fallbackSeed` when given, else the clock. A draws file that cannot
    // be read is a UsageError.
    platform::Random Random(std::optional<uint64_t> fallbackSeed = std::nullopt) const;
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> Texts(const std::string& name) const;
    // "--help" was given: the caller shows the help and does nothing else.
    bool HelpRequested() const { return help_; }
    // The arguments that are not options (files), in the order given.
    const std::vector<std::string>& Operands() const { return operands_; }

private:
    friend class OptionParser;
    std::map<std::string, std::string> values_;
    std::map<std::string, int64_t> integers_;
    std::map<std::string, double> reals_;
    std::map<std::string, SizeValue> sizes_;
    std::map<std::string, std::vector<std::string>> lists_;
    // --seed: any seed a window shows or takes, 0 to 2^64 - 1.
    std::optional<uint64_t> seed_;
    std::vector<std::string> operands_;
    bool help_ = false;
};

class OptionParser {
public:
    // `usage` is the synopsis after "vyre-cli COMMAND ", `summary` one line on
    // what the command does.
    OptionParser(std::string command, std::string usage, std::string summary);

    // A switch without a value.
    OptionParser& Flag(const std::string& name, const std::string& help);
    // Any text (an empty one too), named `value` in the help.
    OptionParser& Text(const std::string& name, const std::string& value, const std::string& help);
    // A whole number from `lowest` to `highest`: digits only, no blanks, and
    // a '-' only where `lowest` is negative.
    OptionParser& Integer(const std::string& name, const std::string& value, const std::string& help,
                          int64_t lowest = INT32_MIN, int64_t highest = INT32_MAX);
    // A decimal or scientific real from `lowest` to `highest`.
    OptionParser& Real(const std::string& name, const std::string& value, const std::string& help, double lowest,
                       double highest);
    // "WxH" with whole-number sides from `smallest` to `largest`, or one of
    // the `named` sizes as written.
    OptionParser& Size(const std::string& name, const std::string& value, const std::string& help, int32_t smallest,
                       int32_t largest, std::vector<std::string> named = {});
    // What "--seed" says it does when neither it nor --draws is given (the
    // clock unless a command keeps a fixed seed).
    OptionParser& SeedDefault(const std::string& text);
    // The command draws no random numbers: it takes neither --seed nor --draws.
    OptionParser& NoRandomNumbers();
    // One of the listed words.
    OptionParser& Choice(const std::string& name, std::vector<std::string> choices, const std::string& help);
    // The last declared option must be given.
    OptionParser& Required();
    // The last declared option may be given more than once (Texts has them all).
    OptionParser& Repeatable();
    // The last declared option names a file the command writes, or a folder it
    // writes into (made when missing).
    OptionParser& Output();
    OptionParser& OutputFolder();

    // Checks, before a run, that every output given can be written: a file's
    // folder takes new files (a device or pipe is taken as it is), an output
    // folder is made. Throws a UsageError naming the option otherwise.
    void CheckOutputs(const ParsedOptions& options) const;
    // From `lowest` to `highest` arguments that are not options (named `value`
    // in the help); without this call such an argument is an error.
    OptionParser& Operands(const std::string& value, int lowest, int highest);

    // Reads argv[0..argc-1] (the arguments after the command's name). Values
    // follow their option as the next argument or after "=" ("--size=10").
    ParsedOptions Parse(int argc, char** argv) const;
    ParsedOptions Parse(const std::vector<std::string>& arguments) const;

    // The usage line, the summary and one line per option.
    std::string Help() const;
    const std::string& Command() const { return command_; }

private:
    enum class Kind { Flag, Text, Integer, Real, Size, Choice, Seed };
    struct Option {
        std::string name, value, help;
        Kind kind = Kind::Flag;
        int64_t lowest = 0, highest = 0;
        double lowestReal = 0, highestReal = 0;
        std::vector<std::string> choices;
        bool required = false;
        bool repeatable = false;
        enum class Writes { Nothing, File, Folder } writes = Writes::Nothing;
    };
    static Option MakeOption(const std::string& name, const std::string& value, const std::string& help, Kind kind);
    OptionParser& Add(Option option);
    const Option* Find(const std::string& name) const;
    void ReadValue(const Option& option, const std::string& value, ParsedOptions& parsed) const;

    std::string command_, usage_, summary_;
    std::vector<Option> options_;
    // --seed and --draws, listed after the command's own options (none for a
    // command that draws no random numbers).
    std::vector<Option> random_;
    std::string operandName_;
    int operandsLowest_ = 0, operandsHighest_ = 0;
};

// "a, b or c".
std::string JoinChoices(const std::vector<std::string>& choices);

} // namespace cli
