/*
 * Parses a command's arguments against options declared through chained OptionParser calls, and
 * answers lookups on the result through ParsedOptions. Each declaring call passes through Add,
 * which rejects bad or repeated names. Repeatable, Output, OutputFolder and Required then mark the
 * most recently added option. Parse walks the arguments and splits --name=value. It sends each
 * value through ReadValue, which checks it and stores it in the typed map for its kind, records
 * the text as well, and then checks rules that span options. --seed and --draws are built in and
 * kept apart from the declared options, so Help lists them after those.
 */
#include "cli/option_parser.h"

#include "platform/atomic_file.h"
#include "platform/number_text.h"

#include <algorithm>
#include <charconv>

namespace cli {

namespace {

// Returns a copy of the stored value, or nullopt when the option was not given or, for the typed
// maps, was not stored as that kind.
template <typename T>
std::optional<T> Lookup(const std::map<std::string, T>& values, const std::string& name)
{
    const auto found = values.find(name);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

} // namespace

std::optional<std::string> ParsedOptions::Text(const std::string& name) const { return Lookup(values_, name); }

std::optional<int64_t> ParsedOptions::Integer(const std::string& name) const { return Lookup(integers_, name); }

std::optional<double> ParsedOptions::Real(const std::string& name) const { return Lookup(reals_, name); }

std::optional<SizeValue> ParsedOptions::Size(const std::string& name) const { return Lookup(sizes_, name); }

// Precedence: a --draws file, then --seed, then the command's fallback seed, then the clock. Parse
// has already refused --seed together with --draws.
platform::Random ParsedOptions::Random(std::optional<uint64_t> fallbackSeed) const
{
    if (const auto draws = Text("--draws")) {
        std::string error;
        auto stream = platform::Random::FromDrawsFile(*draws, error);
        if (!stream)
            throw UsageError("--draws: " + error);
        return std::move(*stream);
    }
    // seed_ holds the full unsigned seed, so seeds above INT64_MAX, which Integer("--seed") cannot
    // return, still replay here.
    if (seed_)
        return platform::Random::FromSeed(*seed_);
    if (fallbackSeed)
        return platform::Random::FromSeed(*fallbackSeed);
    return platform::Random::FromClock();
}

namespace {

// The shortest text that reads back as `value`.
std::string RealText(double value)
{
    // 32 characters is more than the longest shortest-round-trip form of a double needs.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

// Example: {"a", "b", "c"} gives "a, b or c"; one choice gives itself, and none gives "".
std::string JoinChoices(const std::vector<std::string>& choices)
{
    std::string text;
    for (std::size_t n = 0; n < choices.size(); ++n) {
        if (n > 0)
            text += n + 1 == choices.size() ? " or " : ", ";
        text += choices[n];
    }
    return text;
}

// Every parser starts with --seed and --draws, with the seed's help naming the clock as its
// default, until NoRandomNumbers or SeedDefault changes that.
OptionParser::OptionParser(std::string command, std::string usage, std::string summary)
    : command_(std::move(command)),
      usage_(std::move(usage)),
      summary_(std::move(summary))
{
    random_.push_back(MakeOption("--seed", "N", "", Kind::Seed));
    random_.push_back(
        MakeOption("--draws", "FILE", "take every random number from FILE, one real in [0, 1) a line", Kind::Text));
    SeedDefault("the clock");
}

OptionParser& OptionParser::SeedDefault(const std::string& text)
{
    // --seed is always the first built-in, so this rewrites its help. After NoRandomNumbers there
    // is nothing left to change.
    if (!random_.empty())
        random_.front().help = "replay a run: draw the random numbers from seed N (default: " + text + ")";
    return *this;
}

// With both built-ins removed, --seed and --draws become unknown options and drop out of the help.
OptionParser& OptionParser::NoRandomNumbers()
{
    random_.clear();
    return *this;
}

OptionParser::Option OptionParser::MakeOption(const std::string& name, const std::string& value,
                                              const std::string& help, Kind kind)
{
    Option option;
    option.name = name;
    option.value = value;
    option.help = help;
    option.kind = kind;
    return option;
}

OptionParser& OptionParser::Add(Option option)
{
    // Find searches the built-ins too, so declaring --seed or --draws clashes unless
    // NoRandomNumbers came first. --help is reserved because Parse handles it before any lookup.
    if (option.name.rfind("--", 0) != 0 || option.name == "--help" || Find(option.name))
        throw std::logic_error("option " + option.name + " declared twice or badly named");
    options_.push_back(std::move(option));
    return *this;
}

OptionParser& OptionParser::Flag(const std::string& name, const std::string& help)
{
    return Add(MakeOption(name, "", help, Kind::Flag));
}

OptionParser& OptionParser::Text(const std::string& name, const std::string& value, const std::string& help)
{
    return Add(MakeOption(name, value, help, Kind::Text));
}

OptionParser& OptionParser::Integer(const std::string& name, const std::string& value, const std::string& help,
                                    int64_t lowest, int64_t highest)
{
    Option option = MakeOption(name, value, help, Kind::Integer);
    option.lowest = lowest;
    option.highest = highest;
    return Add(std::move(option));
}

OptionParser& OptionParser::Real(const std::string& name, const std::string& value, const std::string& help,
                                 double lowest, double highest)
{
    Option option = MakeOption(name, value, help, Kind::Real);
    option.lowestReal = lowest;
    option.highestReal = highest;
    return Add(std::move(option));
}

// The side limits reuse the integer range fields, and the named sizes are kept as choices, matched
// before any WxH form.
OptionParser& OptionParser::Size(const std::string& name, const std::string& value, const std::string& help,
                                 int32_t smallest, int32_t largest, std::vector<std::string> named)
{
    Option option = MakeOption(name, value, help, Kind::Size);
    option.lowest = smallest;
    option.highest = largest;
    option.choices = std::move(named);
    return Add(std::move(option));
}

// The value column lists the choices joined by "|"; for example, {"on", "off"} shows "on|off".
OptionParser& OptionParser::Choice(const std::string& name, std::vector<std::string> choices, const std::string& help)
{
    Option option = MakeOption(name, "", help, Kind::Choice);
    for (std::size_t n = 0; n < choices.size(); ++n)
        option.value += (n ? "|" : "") + choices[n];
    option.choices = std::move(choices);
    return Add(std::move(option));
}

// Returns every value given for a repeatable option, in order, or an empty list when it was never
// given.
std::vector<std::string> ParsedOptions::Texts(const std::string& name) const
{
    const auto found = lists_.find(name);
    return found == lists_.end() ? std::vector<std::string>{} : found->second;
}

// Like Output, OutputFolder and Required, this marks the option added last, and does nothing
// before any option has been added.
OptionParser& OptionParser::Repeatable()
{
    if (!options_.empty())
        options_.back().repeatable = true;
    return *this;
}

OptionParser& OptionParser::Output()
{
    if (!options_.empty())
        options_.back().writes = Option::Writes::File;
    return *this;
}

OptionParser& OptionParser::OutputFolder()
{
    if (!options_.empty())
        options_.back().writes = Option::Writes::Folder;
    return *this;
}

// Checks every value of each file or folder option, so a repeated output option has each of its
// paths checked. The first failure is thrown, named by its option.
void OptionParser::CheckOutputs(const ParsedOptions& options) const
{
    for (const Option& option : options_) {
        if (option.writes == Option::Writes::Nothing)
            continue;
        for (const std::string& path : options.Texts(option.name)) {
            std::string error;
            const bool ok = option.writes == Option::Writes::File ? platform::checkCanSave(path, &error)
                                                                  : platform::makeOutputFolder(path, &error);
            if (!ok)
                throw UsageError(option.name + ": " + error);
        }
    }
}

OptionParser& OptionParser::Required()
{
    if (!options_.empty())
        options_.back().required = true;
    return *this;
}

// Operands are accepted only when the highest count is above 0. The lowest count is checked after
// parsing.
OptionParser& OptionParser::Operands(const std::string& value, int lowest, int highest)
{
    operandName_ = value;
    operandsLowest_ = lowest;
    operandsHighest_ = highest;
    return *this;
}

// Declared options are searched before the built-ins.
const OptionParser::Option* OptionParser::Find(const std::string& name) const
{
    for (const std::vector<Option>* list : {&options_, &random_})
        for (const Option& option : *list)
            if (option.name == name)
                return &option;
    return nullptr;
}

ParsedOptions OptionParser::Parse(int argc, char** argv) const
{
    return Parse(std::vector<std::string>(argv, argv + argc));
}

ParsedOptions OptionParser::Parse(const std::vector<std::string>& arguments) const
{
    ParsedOptions parsed;
    for (std::size_t n = 0; n < arguments.size(); ++n) {
        std::string name = arguments[n];
        std::optional<std::string> inlineValue;
        // Only arguments starting with "--" are split at the first '='. Example: "--size=98x60"
        // gives name "--size" and value "98x60".
        if (name.rfind("--", 0) == 0) {
            const std::size_t equals = name.find('=');
            if (equals != std::string::npos) {
                inlineValue = name.substr(equals + 1);
                name.erase(equals);
            }
        }
        // "--help=x" is not treated as help. It reaches Find, which cannot match it because Add
        // refuses --help, so it is reported as an unknown option.
        if (name == "--help" && !inlineValue) {
            parsed.help_ = true;
            continue;
        }
        const Option* option = Find(name);
        // A bare word becomes an operand only when no option has that name and operands are
        // allowed. A value such as "-5" that follows an option is taken by that option below and
        // never gets here.
        if (!option && operandsHighest_ > 0 && name.rfind("-", 0) != 0) {
            if (static_cast<int>(parsed.operands_.size()) >= operandsHighest_)
                throw UsageError("unexpected argument '" + name + "'");
            parsed.operands_.push_back(name);
            continue;
        }
        if (!option)
            throw UsageError(name.rfind("-", 0) == 0 ? "unknown option '" + name + "'"
                                                     : "unexpected argument '" + name + "'");
        // A repeatable option keeps its last value in values_ and every value in lists_.
        if (parsed.Has(name) && !option->repeatable)
            throw UsageError(name + " is given more than once");

        if (option->kind == Kind::Flag) {
            if (inlineValue)
                throw UsageError(name + " takes no value");
            // A flag is stored as empty text, so Text on a given flag returns "" rather than
            // nullopt.
            parsed.values_[name] = "";
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            // The next argument is taken as the value whatever it looks like. Example: "--load
            // --seed" makes "--seed" the file name.
            if (n + 1 >= arguments.size())
                throw UsageError(name + " needs a value" + (option->value.empty() ? "" : " (" + option->value + ")"));
            value = arguments[++n];
        }
        // ReadValue runs before anything is stored, so a value it throws on leaves no trace in the
        // result.
        ReadValue(*option, value, parsed);
        parsed.values_[name] = value;
        parsed.lists_[name].push_back(value);
    }
    // Rules that span options are checked after every argument has been read, so the order of
    // arguments does not matter.
    if (parsed.Has("--seed") && parsed.Has("--draws"))
        throw UsageError("--seed and --draws exclude each other");
    // With --help given, the required checks are skipped, so the help text can be shown without
    // the other options.
    if (!parsed.help_ && static_cast<int>(parsed.operands_.size()) < operandsLowest_)
        throw UsageError(operandName_ + " is required");
    if (!parsed.help_)
        for (const Option& option : options_)
            if (option.required && !parsed.Has(option.name))
                throw UsageError(option.name + " is required" +
                                 (option.kind == Kind::Choice ? " (" + JoinChoices(option.choices) + ")" : ""));
    return parsed;
}

void OptionParser::ReadValue(const Option& option, const std::string& value, ParsedOptions& parsed) const
{
    const std::string& name = option.name;
    switch (option.kind) {
    case Kind::Flag:
    case Kind::Text: break;
    // Examples: "-3" is refused as below 0, "12a" as not a number at position 3, and
    // "18446744073709551616" because from_chars reports it out of range.
    case Kind::Seed: {
        // The windows' seeds: digits only, 0 to 18446744073709551615.
        const std::size_t wrong = value.find_first_not_of("0123456789");
        if (value.size() > 1 && wrong == 0 && value[0] == '-' &&
            value.find_first_not_of("0123456789", 1) == std::string::npos)
            throw UsageError(name + ": '" + value + "' is not a whole number of at least 0");
        if (value.empty() || wrong != std::string::npos)
            throw UsageError(name + ": '" + value + "' is not a whole number (position " +
                             std::to_string(value.empty() ? 1 : wrong + 1) + ")");
        uint64_t seed = 0;
        if (std::from_chars(value.data(), value.data() + value.size(), seed).ec != std::errc())
            throw UsageError(name + ": '" + value + "' is more than 18446744073709551615");
        parsed.seed_ = seed;
        // A seed above INT64_MAX gets no integers_ entry, but it is still kept in seed_.
        if (seed <= static_cast<uint64_t>(INT64_MAX))
            parsed.integers_[name] = static_cast<int64_t>(seed);
        break;
    }
    case Kind::Integer: {
        // Negative text is accepted only for options whose floor is below 0. For a floor of 0,
        // "-5" fails here but parses with negatives allowed, so the message names the floor
        // instead of a position.
        const auto number = platform::parseWholeNumber(value, option.lowest < 0);
        if (!number.ok()) {
            if (value.size() > 1 && value[0] == '-' && platform::parseWholeNumber(value, true).ok())
                throw UsageError(name + ": '" + value + "' is not a whole number of at least " +
                                 std::to_string(option.lowest));
            throw UsageError(name + ": '" + value + "' is not a whole number (position " +
                             std::to_string(number.errorPosition) + ")");
        }
        if (number.value < option.lowest)
            throw UsageError(name + ": '" + value + "' is not a whole number of at least " +
                             std::to_string(option.lowest));
        if (number.value > option.highest)
            throw UsageError(name + ": '" + value + "' is more than " + std::to_string(option.highest));
        parsed.integers_[name] = number.value;
        break;
    }
    case Kind::Real: {
        const auto number = platform::parseReal(value);
        // Blanks are refused here, apart from the number parser. A NaN fails the range comparison,
        // because any comparison with NaN is false.
        const bool blank = value.find_first_of(" \t") != std::string::npos;
        if (blank || !number.ok() || !(number.value >= option.lowestReal && number.value <= option.highestReal))
            throw UsageError(name + ": '" + value + "' is not a number from " + RealText(option.lowestReal) + " to " +
                             RealText(option.highestReal));
        parsed.reals_[name] = number.value;
        break;
    }
    case Kind::Size: {
        // A named size is stored as its index with zero sides; a WxH size is stored with index -1.
        // Example: "120x80" gives {120, 80, -1}.
        for (std::size_t n = 0; n < option.choices.size(); ++n)
            if (value == option.choices[n]) {
                parsed.sizes_[name] = SizeValue{0, 0, static_cast<int>(n)};
                return;
            }
        const std::size_t x = value.find('x');
        const auto w = platform::parseWholeNumber(value.substr(0, x), false);
        // When there is no 'x', the height text is empty and fails, so the input falls into the
        // refusal below.
        const auto h = platform::parseWholeNumber(x == std::string::npos ? "" : value.substr(x + 1), false);
        if (x == std::string::npos || !w.ok() || !h.ok() || w.value < option.lowest || h.value < option.lowest ||
            w.value > option.highest || h.value > option.highest) {
            // The message lists the named sizes and then the WxH range, for example "98x60,
            // 157x113 or WxH with sides from 1 to 1000" when the sides run from 1 to 1000.
            std::vector<std::string> forms = option.choices;
            forms.push_back("WxH with sides from " + std::to_string(option.lowest) + " to " +
                            std::to_string(option.highest));
            throw UsageError(name + ": '" + value + "' is not " + JoinChoices(forms));
        }
        parsed.sizes_[name] = SizeValue{w.value, h.value, -1};
        break;
    }
    case Kind::Choice:
        // A choice is only checked here; Parse stores the accepted text in values_.
        if (std::find(option.choices.begin(), option.choices.end(), value) == option.choices.end())
            throw UsageError(name + ": '" + value + "' is not " + JoinChoices(option.choices));
        break;
    }
}

// The left column is as wide as the widest option text of at most 26 characters. A longer option
// text puts its help on the next line, indented to the help column. Example: at width 20, "--size
// SIZE" is padded to column 24, where its help starts.
std::string OptionParser::Help() const
{
    std::string text = "usage: vyre-cli " + command_ + " " + usage_ + "\n" + summary_ + "\n\noptions:\n";
    std::size_t width = 0;
    auto left = [](const Option& option) { return option.name + (option.value.empty() ? "" : " " + option.value); };
    // A long option (a list of choices) puts its help on the next line.
    constexpr std::size_t Widest = 26;
    for (const std::vector<Option>* list : {&options_, &random_})
        for (const Option& option : *list)
            if (left(option).size() <= Widest)
                width = std::max(width, left(option).size());
    auto add = [&](const std::string& name, const std::string& help) {
        text.append(2, ' ').append(name);
        if (name.size() > width)
            text.append(1, '\n').append(width + 4, ' ');
        else
            text.append(width + 2 - name.size(), ' ');
        text.append(help).append(1, '\n');
    };
    for (const std::vector<Option>* list : {&options_, &random_})
        for (const Option& option : *list)
            add(left(option), option.help + (option.required ? " (required)" : ""));
    // --help is listed last, after the declared options and the built-ins.
    add("--help", "this text");
    return text;
}

} // namespace cli
