#include "cli/option_parser.h"

#include "platform/number_text.h"

#include <algorithm>

namespace cli {

std::optional<std::string> ParsedOptions::Text(const std::string& name) const
{
    const auto found = values_.find(name);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

std::optional<int64_t> ParsedOptions::Integer(const std::string& name) const
{
    const auto found = integers_.find(name);
    if (found == integers_.end())
        return std::nullopt;
    return found->second;
}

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

OptionParser::OptionParser(std::string command, std::string usage, std::string summary)
    : command_(std::move(command)),
      usage_(std::move(usage)),
      summary_(std::move(summary))
{}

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

OptionParser& OptionParser::Choice(const std::string& name, std::vector<std::string> choices, const std::string& help)
{
    Option option = MakeOption(name, "", help, Kind::Choice);
    for (std::size_t n = 0; n < choices.size(); ++n)
        option.value += (n ? "|" : "") + choices[n];
    option.choices = std::move(choices);
    return Add(std::move(option));
}

std::vector<std::string> ParsedOptions::Texts(const std::string& name) const
{
    const auto found = lists_.find(name);
    return found == lists_.end() ? std::vector<std::string>{} : found->second;
}

OptionParser& OptionParser::Repeatable()
{
    if (!options_.empty())
        options_.back().repeatable = true;
    return *this;
}

OptionParser& OptionParser::Required()
{
    if (!options_.empty())
        options_.back().required = true;
    return *this;
}

OptionParser& OptionParser::Operands(const std::string& value, int lowest, int highest)
{
    operandName_ = value;
    operandsLowest_ = lowest;
    operandsHighest_ = highest;
    return *this;
}

const OptionParser::Option* OptionParser::Find(const std::string& name) const
{
    for (const Option& option : options_)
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
        if (name.rfind("--", 0) == 0) {
            const std::size_t equals = name.find('=');
            if (equals != std::string::npos) {
                inlineValue = name.substr(equals + 1);
                name.erase(equals);
            }
        }
        if (name == "--help" && !inlineValue) {
            parsed.help_ = true;
            continue;
        }
        const Option* option = Find(name);
        if (!option && operandsHighest_ > 0 && name.rfind("-", 0) != 0) {
            if (static_cast<int>(parsed.operands_.size()) >= operandsHighest_)
                throw UsageError("unexpected argument '" + name + "'");
            parsed.operands_.push_back(name);
            continue;
        }
        if (!option)
            throw UsageError(name.rfind("-", 0) == 0 ? "unknown option '" + name + "'"
                                                     : "unexpected argument '" + name + "'");
        if (parsed.Has(name) && !option->repeatable)
            throw UsageError(name + " is given more than once");

        if (option->kind == Kind::Flag) {
            if (inlineValue)
                throw UsageError(name + " takes no value");
            parsed.values_[name] = "";
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (n + 1 >= arguments.size())
                throw UsageError(name + " needs a value" + (option->value.empty() ? "" : " (" + option->value + ")"));
            value = arguments[++n];
        }
        if (option->kind == Kind::Integer) {
            const auto number = platform::parseInteger(value);
            if (!number.ok())
                throw UsageError(name + ": '" + value + "' is not a whole number (position " +
                                 std::to_string(number.errorPosition) + ")");
            if (number.value < option->lowest)
                throw UsageError(name + ": '" + value + "' is not a whole number of at least " +
                                 std::to_string(option->lowest));
            if (number.value > option->highest)
                throw UsageError(name + ": '" + value + "' is more than " + std::to_string(option->highest));
            parsed.integers_[name] = number.value;
        } else if (option->kind == Kind::Choice &&
                   std::find(option->choices.begin(), option->choices.end(), value) == option->choices.end()) {
            throw UsageError(name + ": '" + value + "' is not " + JoinChoices(option->choices));
        }
        parsed.values_[name] = value;
        parsed.lists_[name].push_back(value);
    }
    if (!parsed.help_ && static_cast<int>(parsed.operands_.size()) < operandsLowest_)
        throw UsageError(operandName_ + " is required");
    if (!parsed.help_)
        for (const Option& option : options_)
            if (option.required && !parsed.Has(option.name))
                throw UsageError(option.name + " is required" +
                                 (option.kind == Kind::Choice ? " (" + JoinChoices(option.choices) + ")" : ""));
    return parsed;
}

std::string OptionParser::Help() const
{
    std::string text = "usage: vyre-cli " + command_ + " " + usage_ + "\n" + summary_ + "\n\noptions:\n";
    std::size_t width = 0;
    auto left = [](const Option& option) { return option.name + (option.value.empty() ? "" : " " + option.value); };
    // A long option (a list of choices) puts its help on the next line.
    constexpr std::size_t Widest = 26;
    for (const Option& option : options_)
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
    for (const Option& option : options_)
        add(left(option), option.help + (option.required ? " (required)" : ""));
    add("--help", "this text");
    return text;
}

} // namespace cli
