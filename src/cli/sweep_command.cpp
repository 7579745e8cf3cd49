// vyre-cli sweep FILE: runs an experiment (see cli/sweep.h) in parallel and
// writes one CSV row per run; vyre-cli sweep-merge joins the tables of shards.
//
// Each run is this program started again as the experiment's command with the
// run's options, its seed and "--csv /dev/fd/3": the sweep reads the series
// from that pipe as it comes, ends the run at the stop condition or the
// generation limit, and reduces the series to the row's measures. Rows are
// appended as runs finish, so an interrupted experiment resumes from the rows
// already written; when every run is in, the table is rewritten in run order.

#include "cli/commands.h"
#include "cli/sweep.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/number_text.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared here so posix_spawn can hand the sweep's own environment to each run it starts.
extern char** environ;

namespace cli {

namespace {

using namespace sweep;

// Passed to readRegularFile as the largest table ReadTable will read, 2^30 bytes.
constexpr std::size_t LargestTable = std::size_t{1} << 30;

// Runs are this same program started again, so its file is found through the /proc/self/exe link;
// a failure here is one UsageError before any run starts.
std::string SelfPath()
{
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw UsageError("cannot find this program's own file to start the runs");
    return path.string();
}

// A text in single quotes for a POSIX shell.
std::string ShellQuoted(const std::string& text)
{
    // A text made only of these characters is printed bare. The empty text falls through to the
    // quoting below, so it becomes ''. For example, "--size" stays as it is and "a b" becomes 'a
    // b'.
    if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                "-_./=:,+") == std::string::npos)
        return text;
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A descriptor above the standard three and the run's 3, closed in children.
int HighDescriptor(int fd)
{
    // F_DUPFD_CLOEXEC takes the lowest free descriptor of 10 or more and marks it close-on-exec.
    // The pipe ends therefore cannot collide with descriptors 0 to 3, which the file actions set
    // up in the child. The child keeps only the copies that dup2 makes, because dup2 clears
    // close-on-exec on its target.
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return high;
}

// Only one of the two is used: the row when error is empty, otherwise the error.
struct Outcome {
    std::vector<std::string> row;
    std::string error; // empty: the run gave its row
};

// Starts one run, reads its series until it ends, is stopped or reaches the
// generation limit, and measures it.
Outcome RunOne(const std::string& self, const Experiment& e, const RunSpec& run)
{
    // argv holds pointers into `arguments`, so that vector must stay alive and unchanged until
    // posix_spawn returns. The --csv /dev/fd/3 at the end makes the child write its series to
    // descriptor 3, which the file actions make the write end of csvPipe.
    std::vector<std::string> arguments = RunArguments(e, run);
    arguments.insert(arguments.begin(), self);
    arguments.push_back("--csv");
    arguments.push_back("/dev/fd/3");
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // csvPipe carries the series, and errPipe carries the child's stderr for the failure message.
    int csvPipe[2], errPipe[2];
    if (pipe(csvPipe) != 0 || pipe(errPipe) != 0)
        return {{}, std::string("cannot make a pipe: ") + std::strerror(errno)};
    for (int* fd : {&csvPipe[0], &csvPipe[1], &errPipe[0], &errPipe[1]})
        *fd = HighDescriptor(*fd);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The run's stdin and stdout go to /dev/null; only descriptors 2 and 3 are read.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_adddup2(&actions, csvPipe[1], 3);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write ends right away. Otherwise the reads below never reach end
    // of file when the child exits, and the loop never ends.
    close(csvPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(csvPipe[0]);
        close(errPipe[0]);
        return {{}, std::string("cannot start ") + self + ": " + std::strerror(spawned)};
    }

    Series series;
    std::string pending, errors, badLine;
    bool stopped = false;
    // open counts the pipes not yet at end of file; the loop ends when both are closed.
    pollfd fds[2] = {{csvPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        // A signal that interrupts poll is retried. Any other poll failure leaves the loop and
        // goes straight to waitpid.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (pollfd& p : fds) {
            // POLLHUP and POLLERR lead to a read as well, so that its 0 or -1 result closes the
            // descriptor.
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = read(p.fd, buffer, sizeof buffer);
            // Zero is end of file and a negative result is a read error. Both remove the
            // descriptor from the set; poll ignores an fd of -1.
            if (n <= 0) {
                close(p.fd);
                p.fd = -1;
                --open;
                continue;
            }
            if (p.fd == errPipe[0]) {
                // About the first 64 KiB of stderr is kept; one read can add up to another 64 KiB
                // past the check. Later output is still read and dropped, so the child never
                // blocks on a full pipe.
                if (errors.size() < 65536)
                    errors.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // The pipe is drained until end of file even after the stop, so a child that is still
            // writing cannot block.
            if (stopped)
                continue; // rows after the end are not part of the run
            // A read need not end at a line end. Complete lines are taken from pending, and only
            // the consumed part is erased, so a partial line waits for the next read.
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t start = 0;
            for (std::size_t end; !stopped && (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
                const std::string line = pending.substr(start, end - start);
                // The first line becomes the header. A later line that does not fit it ends the
                // run, and that line becomes the run's error.
                if (!series.AddLine(line)) {
                    badLine = line;
                    stopped = true;
                    break;
                }
                // Right after the header there is no row yet, so neither the limit nor the stop
                // condition is checked.
                if (series.rows.empty())
                    continue;
                // The limit counts data rows. With generations = 60 the run stops at the 60th row,
                // and that row stays in the series. In the same way, the row where the stop
                // condition first holds is the last row measured.
                if (static_cast<int64_t>(series.rows.size()) >= e.generations || StopsAt(e, series, series.rows.back()))
                    stopped = true;
            }
            pending.erase(0, start);
            // SIGTERM ends the child early. Its death by signal is not a failure, because stopped
            // is checked before the status is.
            if (stopped)
                kill(pid, SIGTERM);
        }
    }
    int status = 0;
    // The child is reaped on every path, and waitpid is retried when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A bad line also sets stopped, so it is reported here, before the exit status is looked at.
    if (!badLine.empty())
        return {{}, "its --csv line '" + badLine + "' does not fit its header"};
    // A run that ended on its own must exit 0. Its error is the last non-empty line of its stderr,
    // so "warning\nno such option\n\n" gives "no such option". When stderr is empty, the signal or
    // exit status is described instead.
    if (!stopped && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        std::string last = errors;
        while (!last.empty() && last.back() == '\n')
            last.pop_back();
        last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
        if (last.empty())
            last = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                       : "ended with status " + std::to_string(WEXITSTATUS(status));
        return {{}, last};
    }
    // Exiting 0 without a single CSV line leaves no columns to measure. MeasureRun's own
    // UsageError is not caught here; it reaches the worker.
    if (series.columns.empty())
        return {{}, "it wrote no --csv header"};
    return {MeasureRun(e, run, series), {}};
}

// The rows of a table already written: run index -> line. A torn last line
// (an interrupted write) and lines that do not fit the header are left out.
struct Table {
    std::vector<std::string> header;
    std::map<int64_t, std::string> rows;
};

// With repeatedHeaders, a line equal to the header is skipped, as when tables from single runs
// written with --out - are concatenated.
Table ReadTable(const std::string& path, bool repeatedHeaders)
{
    Table table;
    const platform::FileBytes file = platform::readRegularFile(path, LargestTable);
    if (!file.ok())
        throw UsageError("cannot read " + path + ": " + platform::describeReadProblem(file.problem));
    const std::string text(file.bytes.begin(), file.bytes.end());
    std::size_t start = 0;
    // Only lines that end in '\n' are taken, so a torn last line without its newline is never
    // read.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::vector<std::string> fields = SplitCsv(line);
        if (table.header.empty()) {
            table.header = fields;
            // The first non-empty line must be a header whose first field is "run". This keeps a
            // sweep from resuming into, or merging, some other CSV.
            if (table.header.empty() || table.header[0] != "run")
                throw UsageError(path + " is not a sweep table (its first column is not \"run\")");
            continue;
        }
        if (fields == table.header && repeatedHeaders)
            continue;
        // A line with the wrong number of fields is skipped rather than rejected. So is a line
        // whose run field is not a non-negative whole number, such as "3.5" or "-1".
        if (fields.size() != table.header.size())
            continue;
        const auto index = platform::parseReal(fields[0]);
        if (!index.ok() || index.value < 0 || index.value != static_cast<double>(static_cast<int64_t>(index.value)))
            continue;
        const auto key = static_cast<int64_t>(index.value);
        // A run may appear twice with the identical line; two different lines for one run are an
        // error.
        const auto [at, added] = table.rows.emplace(key, line);
        if (!added && at->second != line)
            throw UsageError(path + ": run " + std::to_string(key) + " has two different rows");
    }
    return table;
}

// std::map visits the keys in ascending run index, which is why every table written through here
// is in run order.
std::string TableText(const std::vector<std::string>& header, const std::map<int64_t, std::string>& rows)
{
    std::string text = CsvLine(header) + "\n";
    for (const auto& [index, line] : rows)
        text += line + "\n";
    return text;
}

void WriteTable(const std::string& path, const std::string& text)
{
    std::string error;
    // An empty error from writeFileAtomic gives just "cannot write" and the path.
    if (!platform::writeFileAtomic(path, text, &error))
        throw UsageError("cannot write " + path + (error.empty() ? "" : ": " + error));
}

std::string Clock(std::time_t when)
{
    // HH:MM:SS takes 8 characters plus the terminator, well within 16.
    char text[16];
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// The progress bar on a terminal: done of total, and when the rest should end.
class Progress {
public:
    // The bar is shown only when stderr is a terminal, so logs and pipes get no carriage-return
    // lines.
    Progress(std::size_t total, int jobs) : total_(total), jobs_(jobs), shown_(isatty(2) == 1) {}
    void Done(std::size_t done)
    {
        if (!shown_ || total_ == 0)
            return;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        constexpr int Width = 30;
        // For done 7 of total 20: 30*7/20 = 10 '#' and then 20 '.'. The product is taken before
        // the integer division.
        const auto filled = static_cast<int>(Width * done / total_);
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(Width - filled), '.');
        std::string eta;
        if (done > 0 && done < total_) {
            // The remaining runs are assumed to take the average time so far. For example, 40 s
            // for 8 of 20 runs gives 60 s more.
            const double left = elapsed / static_cast<double>(done) * static_cast<double>(total_ - done);
            eta = ", ends about " + Clock(std::time(nullptr) + static_cast<std::time_t>(left));
        }
        // The \r rewrites the same line, and the trailing spaces cover the end of a longer
        // previous text.
        std::fprintf(stderr, "\rsweep [%s] %zu/%zu runs%s   ", bar.c_str(), done, total_, eta.c_str());
        if (done == total_)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    std::size_t total_;
    [[maybe_unused]] int jobs_;
    bool shown_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// "K/N" with 1 <= K <= N.
std::pair<int64_t, int64_t> ParseShard(const std::string& text)
{
    // "2/4" gives {2, 4}; "0/4", "5/4" and "4" throw.
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos) {
        const auto k = platform::parseInteger(text.substr(0, slash));
        const auto n = platform::parseInteger(text.substr(slash + 1));
        if (k.ok() && n.ok() && n.value >= 1 && k.value >= 1 && k.value <= n.value)
            return {k.value, n.value};
    }
    throw UsageError("--shard: '" + text + "' is not K/N with 1 <= K <= N (such as 2/4)");
}

OptionParser SweepOptions()
{
    OptionParser parser("sweep", "FILE.toml [options]",
                        "Runs an experiment: every combination of the varied options and every seed, one CSV row "
                        "per run with its measures.");
    // The runs' seeds come from the experiment file, not from the command line.
    parser.NoRandomNumbers()
        .Operands("FILE.toml", 1, 1)
        .Integer("--jobs", "N", "runs at a time (default: the machine's cores)", 1, 1024)
        .Text("--out", "FILE.csv", "the table (default: FILE with .csv for .toml); '-' writes it to the output")
        .Text("--shard", "K/N", "run only the K-th of N slices (every N-th run from run K-1)")
        .Integer("--run", "I", "run only run I (0-based), as --list prints them", 0, INT32_MAX)
        .Flag("--list", "print one command line per run instead of running");
    return parser;
}

int SweepRun(const ParsedOptions& options)
{
    const std::string file = options.Operands().at(0);
    const Experiment e = ReadExperiment(file);
    std::vector<RunSpec> runs = ExpandRuns(e);
    std::string out;
    if (const auto given = options.Text("--out"))
        out = *given;
    else
        out = std::filesystem::path(file).replace_extension(".csv").string();
    if (const auto shard = options.Text("--shard")) {
        const auto [k, n] = ParseShard(*shard);
        // Shard K of N keeps runs whose index modulo N is K-1, so 3/4 keeps runs 2, 6, 10 and so
        // on. Indexes stay the whole experiment's, so shard tables merge back in run order.
        std::erase_if(runs, [k = k, n = n](const RunSpec& r) { return r.index % n != k - 1; });
        // For example, exp.toml with --shard 2/4 writes exp-shard2of4.csv by default, so shards in
        // one directory do not write into one file; 1/1 keeps exp.csv.
        if (!options.Has("--out") && n > 1)
            out = std::filesystem::path(file).replace_extension("").string() + "-shard" + std::to_string(k) + "of" +
                  std::to_string(n) + ".csv";
    }
    if (const auto only = options.Integer("--run")) {
        std::erase_if(runs, [only](const RunSpec& r) { return r.index != *only; });
        if (runs.empty())
            throw UsageError("--run: the experiment has no run " + std::to_string(*only) +
                             (options.Has("--shard") ? " in this shard" : ""));
    }
    const std::string self = SelfPath();
    if (options.Flag("--list")) {
        // The path is made absolute so each printed line works from any directory. Each line
        // writes its one row to the output, with a header that sweep-merge skips when it repeats.
        const std::string absolute = std::filesystem::absolute(file).string();
        for (const RunSpec& run : runs)
            std::printf("%s sweep %s --run %lld --out -\n", ShellQuoted(self).c_str(), ShellQuoted(absolute).c_str(),
                        static_cast<long long>(run.index));
        return 0;
    }

    const std::vector<std::string> header = Header(e);
    const bool toOutput = out == "-";
    std::map<int64_t, std::string> rows;
    // When resuming, an existing table with the same header supplies its rows, and those runs are
    // not run again. A table with other columns is refused rather than mixed.
    if (!toOutput && std::filesystem::exists(out)) {
        Table old = ReadTable(out, false);
        if (old.header != header)
            throw UsageError(out + " holds another experiment's columns (" + CsvLine(old.header) +
                             "); give another --out or move it away");
        rows = std::move(old.rows);
        const std::size_t before = runs.size();
        std::erase_if(runs, [&](const RunSpec& r) { return rows.count(r.index) != 0; });
        if (runs.size() < before)
            std::fprintf(stderr, "sweep: %zu runs already in %s; %zu to run\n", before - runs.size(), out.c_str(),
                         runs.size());
    }
    std::FILE* append = nullptr;
    if (!toOutput) {
        // The table is first rewritten from the rows just read, and only then opened for
        // appending. New rows therefore start on a fresh line.
        WriteTable(out, TableText(header, rows)); // a torn last line is dropped here
        append = std::fopen(out.c_str(), "ab");
        if (!append)
            throw UsageError("cannot write " + out);
    }

    // hardware_concurrency may return 0, hence the floor of 1. The job count is also capped at the
    // number of runs, itself at least 1.
    const int64_t cores = std::max<int64_t>(1, std::thread::hardware_concurrency());
    const int jobs = static_cast<int>(
        std::min<int64_t>(options.Integer("--jobs").value_or(cores), std::max<std::size_t>(runs.size(), 1)));
    std::mutex lock;
    // next hands out positions without the lock, and each position goes to exactly one worker. The
    // lock guards done, failed, fatal, rows, the append file and progress.
    std::atomic<std::size_t> next{0};
    std::size_t done = 0, failed = 0;
    std::string fatal;
    Progress progress(runs.size(), jobs);
    progress.Done(0);
    auto worker = [&] {
        while (true) {
            const std::size_t i = next++;
            if (i >= runs.size())
                return;
            Outcome outcome;
            try {
                // RunOne reports a run's own failures in Outcome. A UsageError it throws means the
                // experiment does not fit the command.
                outcome = RunOne(self, e, runs[i]);
            } catch (const UsageError& error) {
                // The experiment does not fit the command (a measure's series is missing): stop.
                std::lock_guard<std::mutex> guard(lock);
                if (fatal.empty())
                    fatal = error.what();
                // Moving next to the end makes the other workers return at their next fetch. Runs
                // already under way still finish and record their rows.
                next = runs.size();
                return;
            }
            std::lock_guard<std::mutex> guard(lock);
            ++done;
            if (!outcome.error.empty()) {
                ++failed;
                std::fprintf(stderr, "%ssweep: run %lld failed: %s\n", isatty(2) ? "\n" : "",
                             static_cast<long long>(runs[i].index), outcome.error.c_str());
            } else {
                const std::string line = CsvLine(outcome.row);
                rows[runs[i].index] = line;
                // Each row is flushed as soon as its run ends, so an interrupted sweep keeps it
                // for resuming.
                if (append) {
                    const std::string text = line + "\n";
                    std::fwrite(text.data(), 1, text.size(), append);
                    std::fflush(append);
                }
            }
            progress.Done(done);
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back(worker);
    for (std::thread& t : threads)
        t.join();
    if (append && std::fclose(append) != 0)
        throw UsageError("cannot write " + out);
    // The rows finished before the fatal error are already appended; only the final run-order
    // rewrite is skipped.
    if (!fatal.empty())
        throw UsageError(fatal);
    if (toOutput) {
        const std::string text = TableText(header, rows);
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
        // The table is rewritten in run order, with the old rows as well as the new ones.
        WriteTable(out, TableText(header, rows)); // in run order
    }
    // Failed runs have no row, so the next sweep finds them missing and runs only them.
    // runs.size() counts this invocation's runs, not those already in the table.
    if (failed > 0)
        throw UsageError(std::to_string(failed) + " of " + std::to_string(runs.size()) +
                         " runs failed; run the sweep again to retry them");
    return 0;
}

OptionParser MergeOptions()
{
    OptionParser parser("sweep-merge", "FILE.csv... [--out FILE.csv]",
                        "Joins the tables of an experiment's shards (or of its single runs) into one, in run order.");
    parser.NoRandomNumbers()
        .Operands("FILE.csv", 1, 100000)
        .Text("--out", "FILE.csv", "write the table here (default: the output)");
    return parser;
}

int MergeRun(const ParsedOptions& options)
{
    std::vector<std::string> header;
    std::map<int64_t, std::string> rows;
    for (const std::string& path : options.Operands()) {
        Table table = ReadTable(path, true);
        // An empty file yields no header and is skipped.
        if (table.header.empty())
            continue;
        if (header.empty())
            header = table.header;
        else if (table.header != header)
            throw UsageError(path + " has other columns than " + options.Operands().front());
        for (auto& [index, line] : table.rows) {
            // The same run in two files is allowed only with the identical line.
            const auto [at, added] = rows.emplace(index, line);
            if (!added && at->second != line)
                throw UsageError("run " + std::to_string(index) + " has different rows in two files (" + path + ")");
        }
    }
    if (header.empty())
        throw UsageError("no table among the files");
    const std::string text = TableText(header, rows);
    if (const auto out = options.Text("--out"))
        WriteTable(*out, text);
    else
        std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

} // namespace

Command SweepCommand()
{
    // Each Command gives the name, its one-line description, the option parser's factory and the
    // function that runs it.
    return {"sweep", "an experiment: a command over varied options and seeds, one CSV row per run", SweepOptions,
            SweepRun};
}

Command SweepMergeCommand()
{
    return {"sweep-merge", "join the CSV tables of an experiment's shards into one", MergeOptions, MergeRun};
}

} // namespace cli
