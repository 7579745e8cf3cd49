#pragma once

// What the benchmark programs share: a reporter that keeps each run's figures
// so a program can print ratios measured within one run, and the quiet
// service doubles the window benchmarks run their windows with.

#include "platform/data_error_sink.h"
#include "platform/dialogs.h"
#include "platform/random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench_support {

// Prints as the console reporter does and keeps, per benchmark name, the
// processor time per iteration (steadier than the clock on a machine others
// share) and every user counter.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double cpuSeconds = 0;
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            Figures figures;
            figures.cpuSeconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            for (const auto& [name, counter] : run.counters)
                figures.counters[name] = counter.value;
            byName[run.benchmark_name()] = figures;
            const std::string function =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            for (const auto& [name, value] : figures.counters)
                repetitions[function][name].push_back(value);
        }
    }

    // The median of counter `counter` over every repetition of the benchmark
    // `function`: its registered name and its arguments ("BM_Flight/1000"),
    // without options.
    std::optional<double> Median(const std::string& function, const std::string& counter) const
    {
        const auto run = repetitions.find(function);
        if (run == repetitions.end())
            return std::nullopt;
        const auto found = run->second.find(counter);
        if (found == run->second.end() || found->second.empty())
            return std::nullopt;
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

    // The figure `counter` of a run (processor seconds per iteration when
    // empty), if the run happened.
    std::optional<double> Figure(const std::string& name, const std::string& counter = "") const
    {
        const auto run = byName.find(name);
        if (run == byName.end())
            return std::nullopt;
        if (counter.empty())
            return run->second.cpuSeconds;
        const auto found = run->second.counters.find(counter);
        if (found == run->second.counters.end())
            return std::nullopt;
        return found->second;
    }

    std::map<std::string, Figures> byName;
    std::map<std::string, std::map<std::string, std::vector<double>>> repetitions;
};

// The command line with repetitions of different benchmarks interleaved
// (unless the caller said otherwise): a window's runs and its engine's then
// alternate, so both meet the same load. The pointers live as long as argv.
inline std::vector<char*> WithInterleaving(int argc, char** argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
    return args;
}

// Runs the benchmarks the command line selects into `reporter`, repetitions
// of different benchmarks interleaved (WithInterleaving); false when the
// command line holds an argument the benchmark library does not know (it has
// said which).
inline bool RunInterleaved(int argc, char** argv, RatioReporter& reporter)
{
    std::vector<char*> args = WithInterleaving(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

// Prints "top / base = ratio  goal" when both figures exist and base is
// positive; says nothing otherwise (a filtered run).
inline void PrintRatio(const std::string& top, std::optional<double> topFigure, const std::string& base,
                       std::optional<double> baseFigure, const char* goal)
{
    if (!topFigure || !baseFigure || *baseFigure <= 0)
        return;
    std::printf("%-34s / %-28s = %7.3f  %s\n", top.c_str(), base.c_str(), *topFigure / *baseFigure, goal);
}

// Answers every dialog at once without showing it.
class NoDialogs final : public platform::Dialogs {
public:
    platform::Answer message(const platform::MessageRequest&) override { return platform::Answer::Ok; }
    bool question(const std::string&) override { return false; }
    std::optional<std::string> openFile(const platform::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const platform::FileRequest&) override { return std::nullopt; }
    std::optional<uint32_t> chooseColour(uint32_t, bool) override { return std::nullopt; }
};

class NoDataErrors final : public platform::DataErrorSink {
public:
    void reportDataError(const std::string&, int) override {}
};

} // namespace bench_support
