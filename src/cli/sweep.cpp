/*
 * Reads a TOML experiment into an Experiment, expands it into one RunSpec per combination of
 * varied values and seed, builds each run's command line, and reduces the CSV series a run writes
 * into one result row. ReadExperiment checks every key and keeps the number of runs at or below
 * MostRuns; ExpandRuns and RunArguments turn the experiment into command lines. Series::AddLine
 * collects a run's CSV lines, StopsAt tests one row against the stop condition, and MeasureRun
 * gives the fields that line up with Header. CsvLine and SplitCsv write and read the quoted CSV
 * fields.
 */
#include "cli/sweep.h"

#include "cli/option_parser.h"
#include "platform/file_read.h"
#include "platform/number_text.h"

#include <toml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>

namespace cli::sweep {

namespace {

// Tables keep their keys sorted, so an experiment reads the same everywhere.
using Value = toml::basic_value<toml::discard_comments, std::map, std::vector>;

// The size limit passed to readRegularFile for an experiment file.
constexpr std::size_t LargestExperimentFile = 1u << 20;
// Limit on the values of one range, on seeds = N and on the product of seeds and all varied lists.
constexpr std::size_t MostRuns = 10'000'000;

// Only spaces and tabs are stripped; an all-blank text becomes empty. Example: "  a b\t" gives "a
// b".
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// toml11's message: its first line and the line that says where.
std::string ShortTomlError(const std::string& what)
{
    // Keeps the first line, its "[error] " tag dropped, and the text after the first "-->" marker,
    // which gives the file and position.
    std::istringstream lines(what);
    std::string line, text, where;
    while (std::getline(lines, line)) {
        if (text.empty())
            text = Trimmed(line);
        else if (where.empty() && line.find("-->") != std::string::npos)
            where = Trimmed(line.substr(line.find("-->") + 3));
    }
    if (text.rfind("[error] ", 0) == 0)
        text.erase(0, 8);
    return where.empty() ? text : text + " (" + where + ")";
}

// An option's value as it goes on the command line.
std::string ValueText(const Value& value, const std::string& where)
{
    // Reals go through FormatNumber, so 2.0 becomes "2"; booleans, arrays and tables are refused
    // here, and callers deal with booleans before calling.
    if (value.is_string())
        return value.as_string().str;
    if (value.is_integer())
        return std::to_string(value.as_integer());
    if (value.is_floating())
        return FormatNumber(value.as_floating());
    throw UsageError(where + ": a value must be a string, a whole number or a real");
}

// The values from `from` to `to` by `step` (1 when not given), as text: whole numbers when all
// three are integers, reals otherwise. Any other key, a missing end, a step not above 0 or `to`
// below `from` is a UsageError.
std::vector<std::string> Range(const Value& table, const std::string& where)
{
    const auto& t = table.as_table();
    for (const auto& [key, value] : t)
        if (key != "from" && key != "to" && key != "step")
            throw UsageError(where + ": a range has from, to and step, not '" + key + "'");
    if (!t.count("from") || !t.count("to"))
        throw UsageError(where + ": a range needs from and to");
    const Value& from = t.at("from");
    const Value& to = t.at("to");
    const Value step = t.count("step") ? t.at("step") : Value(1);
    std::vector<std::string> values;
    if (from.is_integer() && to.is_integer() && step.is_integer()) {
        const int64_t a = from.as_integer(), b = to.as_integer(), s = step.as_integer();
        if (s <= 0)
            throw UsageError(where + ": the step must be above 0");
        if (b < a)
            throw UsageError(where + ": 'to' is below 'from'");
        // The count is checked before the loop: from 0 to 100 by 7 gives a quotient of 14, so 15
        // values.
        if (static_cast<uint64_t>(b - a) / static_cast<uint64_t>(s) >= MostRuns)
            throw UsageError(where + ": the range has too many values");
        for (int64_t v = a; v <= b; v += s) {
            values.push_back(std::to_string(v));
            // Stops before v += s would pass INT64_MAX, so a range ending near the top ends
            // without overflowing.
            if (v > INT64_MAX - s)
                break;
        }
        return values;
    }
    auto real = [&](const Value& v, const char* name) {
        if (v.is_integer())
            return static_cast<double>(v.as_integer());
        if (v.is_floating())
            return v.as_floating();
        throw UsageError(where + ": " + name + " must be a number");
    };
    const double a = real(from, "from"), b = real(to, "to"), s = real(step, "step");
    // !(s > 0) refuses a NaN step as well as zero and negative ones.
    if (!(s > 0) || !std::isfinite(a) || !std::isfinite(b))
        throw UsageError(where + ": the step must be above 0 and the ends finite");
    if (b < a)
        throw UsageError(where + ": 'to' is below 'from'");
    // Each value from its index, so no error adds up; the end is kept when it
    // is a whole number of steps away, give or take rounding.
    const double steps = std::floor((b - a) / s + 1e-9);
    if (steps >= static_cast<double>(MostRuns))
        throw UsageError(where + ": the range has too many values");
    for (int64_t i = 0; i <= static_cast<int64_t>(steps); ++i)
        values.push_back(FormatNumber(a + static_cast<double>(i) * s));
    return values;
}

// Maps a stat keyword to its enum; an unknown keyword gives nothing, which the caller reports.
std::optional<Measure::Stat> StatNamed(const std::string& name)
{
    static const std::map<std::string, Measure::Stat> stats{{"last", Measure::Stat::Last},
                                                            {"mean", Measure::Stat::Mean},
                                                            {"min", Measure::Stat::Min},
                                                            {"max", Measure::Stat::Max},
                                                            {"first", Measure::Stat::First}};
    const auto found = stats.find(name);
    if (found == stats.end())
        return std::nullopt;
    return found->second;
}

// A name is refused when it is empty or would need CSV quoting.
bool ValidName(const std::string& name) { return !name.empty() && name.find_first_of(",\"\n\r") == std::string::npos; }

} // namespace

// Comparison is exact, so Equal on reals holds only for the identical value; a NaN x fails every
// op except NotEqual.
bool Condition::Holds(double x) const
{
    switch (op) {
    case Op::Less: return x < value;
    case Op::LessOrEqual: return x <= value;
    case Op::Greater: return x > value;
    case Op::GreaterOrEqual: return x >= value;
    case Op::Equal: return x == value;
    case Op::NotEqual: return x != value;
    }
    return false;
}

Condition ParseCondition(const std::string& text)
{
    // Two-character operators are tried first, so "x <= 3" is not split at "<" with "= 3" left as
    // the number.
    static const std::pair<const char*, Condition::Op> ops[] = {
        {"<=", Condition::Op::LessOrEqual}, {">=", Condition::Op::GreaterOrEqual},
        {"==", Condition::Op::Equal},       {"!=", Condition::Op::NotEqual},
        {"<", Condition::Op::Less},         {">", Condition::Op::Greater}};
    for (const auto& [symbol, op] : ops) {
        // The first occurrence of the operator splits the text: "live >= 100" gives series "live"
        // and value 100.
        const std::size_t at = text.find(symbol);
        if (at == std::string::npos)
            continue;
        Condition condition;
        condition.series = Trimmed(text.substr(0, at));
        condition.op = op;
        const std::string number = Trimmed(text.substr(at + std::char_traits<char>::length(symbol)));
        const auto parsed = platform::parseReal(number);
        // An empty series or a non-number after the first operator found ends the search with the
        // error; the remaining operators are not tried.
        if (condition.series.empty() || !parsed.ok())
            break;
        condition.value = parsed.value;
        return condition;
    }
    throw UsageError("'" + text + "' is not a condition such as \"live > 100\" (<, <=, >, >=, ==, !=)");
}

Experiment ReadExperiment(const std::string& path)
{
    // Any read problem becomes a UsageError naming the path; TOML syntax errors below become
    // one-line UsageErrors.
    const platform::FileBytes file = platform::readRegularFile(path, LargestExperimentFile);
    if (!file.ok())
        throw UsageError("cannot read " + path + ": " + platform::describeReadProblem(file.problem));
    Value root;
    try {
        std::istringstream in(std::string(file.bytes.begin(), file.bytes.end()));
        root = toml::parse<toml::discard_comments, std::map, std::vector>(in, path);
    } catch (const std::exception& error) {
        throw UsageError(path + ": " + ShortTomlError(error.what()));
    }
    const std::string in = path + ": ";
    Experiment e;
    // The checks throw UsageErrors naming the file; toml11 type errors (a number where a string is
    // needed, and so on) and out_of_range from a missing key are caught at the end and turned into
    // UsageErrors too.
    try {
        for (const auto& [key, value] : root.as_table())
            if (key != "command" && key != "generations" && key != "seeds" && key != "seed_option" && key != "fixed" &&
                key != "vary" && key != "stop" && key != "measure")
                throw UsageError(in + "unknown key '" + key + "'");
        if (!root.contains("command") || !root.at("command").is_string())
            throw UsageError(in + "command = \"NAME\" is required (a vyre-cli command such as ca3d)");
        e.command = root.at("command").as_string().str;
        // Sweeping sweep or sweep-merge, an empty name or a name starting with '-' is refused.
        if (e.command == "sweep" || e.command == "sweep-merge" || e.command.empty() || e.command[0] == '-')
            throw UsageError(in + "command '" + e.command + "' cannot be swept");
        if (!root.contains("generations") || !root.at("generations").is_integer() ||
            root.at("generations").as_integer() < 1)
            throw UsageError(in + "generations = N (a whole number of at least 1) is required");
        e.generations = root.at("generations").as_integer();
        if (root.contains("seed_option"))
            e.seedOption = root.at("seed_option").as_string().str;

        // No seeds key gives seed 1 alone; seeds = N gives seeds 1 to N; a list keeps its order
        // and may repeat a seed.
        if (!root.contains("seeds")) {
            e.seeds = {1};
        } else if (const Value& seeds = root.at("seeds"); seeds.is_integer()) {
            if (seeds.as_integer() < 1 || seeds.as_integer() > static_cast<int64_t>(MostRuns))
                throw UsageError(in + "seeds = N needs N from 1 to " + std::to_string(MostRuns));
            for (int64_t s = 1; s <= seeds.as_integer(); ++s)
                e.seeds.push_back(s);
        } else if (seeds.is_array()) {
            for (const Value& seed : seeds.as_array()) {
                if (!seed.is_integer() || seed.as_integer() < 0)
                    throw UsageError(in + "seeds = [...] holds whole numbers of at least 0");
                e.seeds.push_back(seed.as_integer());
            }
            if (e.seeds.empty())
                throw UsageError(in + "seeds = [] lists no seed");
        } else {
            throw UsageError(in + "seeds is a count or a list of whole numbers");
        }

        // An option key must start with "--" and name something after it; --csv and the seed
        // option are refused, as the sweep sets them.
        auto optionName = [&](const std::string& key, const char* table) {
            if (key.rfind("--", 0) != 0 || key.size() < 3)
                throw UsageError(in + "[" + table + "] '" + key + "' is not an option (it starts with --)");
            if (key == "--csv" || key == e.seedOption)
                throw UsageError(in + "[" + table + "] " + key + " is set by the sweep itself");
            return key;
        };
        if (root.contains("fixed"))
            for (const auto& [key, value] : root.at("fixed").as_table()) {
                optionName(key, "fixed");
                // In [fixed], true adds the bare switch and false adds nothing; any other value
                // adds the option and its text.
                if (value.is_boolean()) {
                    if (value.as_boolean())
                        e.fixed.push_back(key);
                    continue;
                }
                e.fixed.push_back(key);
                e.fixed.push_back(ValueText(value, in + "[fixed] " + key));
            }
        std::size_t combinations = e.seeds.size();
        if (root.contains("vary"))
            for (const auto& [key, value] : root.at("vary").as_table()) {
                Varied varied{optionName(key, "vary"), {}};
                const std::string where = in + "[vary] " + key;
                if (value.is_array()) {
                    // In a [vary] list booleans become "on" and "off", which RunArguments turns
                    // into a switch present or absent when every value is one of the two.
                    for (const Value& item : value.as_array())
                        varied.values.push_back(item.is_boolean() ? (item.as_boolean() ? "on" : "off")
                                                                  : ValueText(item, where));
                } else if (value.is_table()) {
                    varied.values = Range(value, where);
                } else {
                    throw UsageError(where + ": a list [..] or a range { from = .., to = .., step = .. }");
                }
                if (varied.values.empty())
                    throw UsageError(where + ": no value");
                // The run count is the seed count times every varied list's size, checked after
                // each product: 10 seeds with lists of 3 and 4 values give 120 runs.
                combinations *= varied.values.size();
                if (combinations > MostRuns)
                    throw UsageError(in + "more than " + std::to_string(MostRuns) + " runs");
                e.varied.push_back(std::move(varied));
            }

        if (root.contains("stop")) {
            const Value& stop = root.at("stop");
            // [stop] must be a table with exactly one key, when.
            if (!stop.is_table() || !stop.contains("when") || stop.as_table().size() != 1)
                throw UsageError(in + "[stop] holds one key: when = \"SERIES OP NUMBER\"");
            e.stop = ParseCondition(stop.at("when").as_string().str);
        }

        if (!root.contains("measure") || !root.at("measure").is_array() || root.at("measure").as_array().empty())
            throw UsageError(in + "at least one [[measure]] is required");
        for (const Value& table : root.at("measure").as_array()) {
            if (!table.is_table())
                throw UsageError(in + "[[measure]] is a table");
            for (const auto& [key, value] : table.as_table())
                if (key != "name" && key != "series" && key != "stat" && key != "from" && key != "to" && key != "when")
                    throw UsageError(in + "[[measure]] has no key '" + key + "'");
            Measure m;
            if (!table.contains("stat"))
                throw UsageError(in + "[[measure]] needs stat = last, mean, min, max or first");
            const auto stat = StatNamed(table.at("stat").as_string().str);
            if (!stat)
                throw UsageError(in + "[[measure]] stat '" + table.at("stat").as_string().str +
                                 "' is not last, mean, min, max or first");
            m.stat = *stat;
            // "first" gives the generation at which its when condition first holds, so its series
            // comes from the condition; the other stats need series.
            if (m.stat == Measure::Stat::First) {
                if (!table.contains("when"))
                    throw UsageError(in + "[[measure]] stat = \"first\" needs when = \"SERIES OP NUMBER\"");
                m.when = ParseCondition(table.at("when").as_string().str);
                m.series = m.when->series;
            } else {
                if (!table.contains("series"))
                    throw UsageError(in + "[[measure]] needs series = \"COLUMN\" (a column of the command's --csv)");
                m.series = table.at("series").as_string().str;
            }
            // Without a name the column is stat_series, such as mean_live.
            m.name = table.contains("name") ? table.at("name").as_string().str
                                            : table.at("stat").as_string().str + "_" + m.series;
            if (!ValidName(m.name))
                throw UsageError(in + "[[measure]] name '" + m.name + "' cannot be a CSV column");
            // from and to bound the generations a measure reads; MeasureRun skips rows outside
            // them.
            if (table.contains("from"))
                m.from = table.at("from").as_integer();
            if (table.contains("to"))
                m.to = table.at("to").as_integer();
            e.measures.push_back(std::move(m));
        }
    } catch (const toml::exception& error) {
        throw UsageError(in + ShortTomlError(error.what()));
    } catch (const std::out_of_range& error) {
        throw UsageError(in + error.what());
    }
    // Column names must be unique across run, the varied options without dashes, seed, generations
    // and the measures; a measure named seed clashes with the seed column.
    const std::vector<std::string> columns = Header(e);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (std::find(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(i), columns[i]) !=
            columns.begin() + static_cast<std::ptrdiff_t>(i))
            throw UsageError(in + "two columns are named '" + columns[i] + "'");
    return e;
}

// Counts over the varied value indices like an odometer: for each combination, one run per seed,
// with run indices from 0 in that order. Example: a = [1, 2], b = [x, y], seeds [1, 2] give
// (1,x,1), (1,x,2), (1,y,1), (1,y,2), (2,x,1) and so on, 8 runs.
std::vector<RunSpec> ExpandRuns(const Experiment& experiment)
{
    std::vector<RunSpec> runs;
    std::vector<std::size_t> at(experiment.varied.size(), 0);
    int64_t index = 0;
    while (true) {
        for (int64_t seed : experiment.seeds) {
            RunSpec run;
            run.index = index++;
            for (std::size_t v = 0; v < at.size(); ++v)
                run.values.push_back(experiment.varied[v].values[at[v]]);
            run.seed = seed;
            runs.push_back(std::move(run));
        }
        // The next combination: the last varied option fastest.
        std::size_t v = at.size();
        while (v > 0) {
            --v;
            // The rightmost index advances; when it wraps it is reset and the carry moves left,
            // and a wrap of the first index ends the expansion.
            if (++at[v] < experiment.varied[v].values.size())
                break;
            at[v] = 0;
            if (v == 0)
                return runs;
        }
        // With no varied options the carry loop never runs, so the one pass over the seeds is
        // every run.
        if (at.empty())
            return runs;
    }
}

// The command name, the fixed options, each varied option with its value, then the seed option and
// the run's seed.
std::vector<std::string> RunArguments(const Experiment& experiment, const RunSpec& run)
{
    std::vector<std::string> arguments{experiment.command};
    arguments.insert(arguments.end(), experiment.fixed.begin(), experiment.fixed.end());
    for (std::size_t v = 0; v < experiment.varied.size(); ++v) {
        const std::string& value = run.values[v];
        // A varied switch is on or off.
        if (value == "on" || value == "off") {
            // "on" or "off" is a switch only when every value of that option is one of the two; a
            // list such as ["on", "auto"] passes "on" as a value.
            bool allSwitches = true;
            for (const std::string& any : experiment.varied[v].values)
                allSwitches = allSwitches && (any == "on" || any == "off");
            if (allSwitches) {
                if (value == "on")
                    arguments.push_back(experiment.varied[v].option);
                continue;
            }
        }
        arguments.push_back(experiment.varied[v].option);
        arguments.push_back(value);
    }
    arguments.push_back(experiment.seedOption);
    arguments.push_back(std::to_string(run.seed));
    return arguments;
}

std::vector<std::string> Header(const Experiment& experiment)
{
    std::vector<std::string> columns{"run"};
    for (const Varied& varied : experiment.varied)
        columns.push_back(varied.option.substr(varied.option.find_first_not_of('-')));
    columns.push_back("seed");
    columns.push_back("generations");
    for (const Measure& measure : experiment.measures)
        columns.push_back(measure.name);
    return columns;
}

// The first line gives the column names; each later line needs as many fields, each read as a
// real, else the result is false and no row is added.
bool Series::AddLine(const std::string& line)
{
    std::vector<std::string> fields = SplitCsv(line);
    if (columns.empty()) {
        columns = std::move(fields);
        return true;
    }
    if (fields.size() != columns.size())
        return false;
    std::vector<double> row;
    for (const std::string& field : fields) {
        const auto parsed = platform::parseReal(field);
        if (!parsed.ok())
            return false;
        row.push_back(parsed.value);
    }
    rows.push_back(std::move(row));
    return true;
}

int Series::Column(const std::string& name) const
{
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c] == name)
            return static_cast<int>(c);
    return -1;
}

// False without a stop condition; a series that is not a column of the run's CSV is a UsageError.
// The row must come from this series, as its fields are found by the column index.
bool StopsAt(const Experiment& experiment, const Series& series, const std::vector<double>& row)
{
    if (!experiment.stop)
        return false;
    const int column = series.Column(experiment.stop->series);
    if (column < 0)
        throw UsageError("the stop condition's series '" + experiment.stop->series + "' is not a column of " +
                         experiment.command + " --csv");
    return experiment.stop->Holds(row[static_cast<std::size_t>(column)]);
}

// The fields line up with Header: run index, varied values, seed, rows read, then one field per
// measure.
std::vector<std::string> MeasureRun(const Experiment& experiment, const RunSpec& run, const Series& series)
{
    std::vector<std::string> row{std::to_string(run.index)};
    row.insert(row.end(), run.values.begin(), run.values.end());
    row.push_back(std::to_string(run.seed));
    // The generations field is the number of CSV rows the run produced.
    row.push_back(std::to_string(series.rows.size()));
    const int generationColumn = series.Column("generation");
    for (const Measure& m : experiment.measures) {
        const int column = series.Column(m.series);
        if (column < 0)
            throw UsageError("measure '" + m.name + "': '" + m.series + "' is not a column of " + experiment.command +
                             " --csv (it has " + CsvLine(series.columns) + ")");
        double sum = 0, low = std::numeric_limits<double>::infinity(), high = -low, last = 0;
        int64_t count = 0;
        std::optional<double> first;
        for (std::size_t r = 0; r < series.rows.size(); ++r) {
            const auto& values = series.rows[r];
            // Without a "generation" column the row's 1-based number is taken as its generation.
            const double generation =
                generationColumn >= 0 ? values[static_cast<std::size_t>(generationColumn)] : static_cast<double>(r + 1);
            // Only rows whose generation lies from m.from to m.to count.
            if (generation < static_cast<double>(m.from) || generation > static_cast<double>(m.to))
                continue;
            const double x = values[static_cast<std::size_t>(column)];
            if (m.stat == Measure::Stat::First) {
                if (m.when->Holds(x)) {
                    first = generation;
                    break;
                }
                continue;
            }
            sum += x;
            low = std::min(low, x);
            high = std::max(high, x);
            last = x;
            ++count;
        }
        // An empty field means no row fell within the bounds or, for first, the condition never
        // held.
        std::string field;
        switch (m.stat) {
        case Measure::Stat::First:
            if (first)
                field = FormatNumber(*first);
            break;
        case Measure::Stat::Last:
            if (count > 0)
                field = FormatNumber(last);
            break;
        case Measure::Stat::Mean:
            if (count > 0)
                field = FormatNumber(sum / static_cast<double>(count));
            break;
        case Measure::Stat::Min:
            if (count > 0)
                field = FormatNumber(low);
            break;
        case Measure::Stat::Max:
            if (count > 0)
                field = FormatNumber(high);
            break;
        }
        row.push_back(field);
    }
    return row;
}

std::string FormatNumber(double value)
{
    // Whole numbers under 1e15 print without a decimal point (3.0 gives "3"); others get to_chars'
    // shortest text that reads back exactly, such as "0.1".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<int64_t>(value));
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// A field holding a comma, quote or line break is quoted with its quotes doubled: a"b becomes
// "a""b".
std::string CsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        const std::string& f = fields[i];
        if (f.find_first_of(",\"\n\r") == std::string::npos) {
            line += f;
            continue;
        }
        line += '"';
        for (char c : f) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

std::vector<std::string> SplitCsv(const std::string& line)
{
    // Starting with one empty field, an empty line gives one empty field and each comma opens the
    // next. Inside quotes a doubled quote is one quote; outside them carriage returns are dropped,
    // so a CRLF line splits like an LF one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

} // namespace cli::sweep
