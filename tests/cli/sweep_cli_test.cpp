// vyre-cli sweep and sweep-merge, run as a user runs them: the same table
// whatever the number of jobs or shards, a resumed experiment that does not
// repeat its finished runs, and the measures against the command's own series.

#include "support/cli_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::RunCli;

namespace {

// Eight small 3-D runs: two rules, four seeds; some die out early.
const char* const Experiment = R"(command = "ca3d"
generations = 12
seeds = [1, 2, 3, 4]

[fixed]
"--size" = "10"
"--random" = 150
"--retain" = "4,5"

[vary]
"--create" = ["5", "4,5"]

[stop]
when = "live == 0"

[[measure]]
name = "final"
series = "live"
stat = "last"

[[measure]]
series = "born"
stat = "mean"
from = 3
to = 8

[[measure]]
name = "low"
series = "live"
stat = "min"

[[measure]]
name = "high"
series = "died"
stat = "max"

[[measure]]
name = "dies_at"
stat = "first"
when = "live <= 0"
)";

class SweepCli : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::ofstream(dir / "exp.toml") << Experiment;
    }
    testing_support::CliOutcome Cli(const std::string& arguments) { return RunCli(VYRE_CLI, arguments, dir, "", 120); }
};

} // namespace

// Runs the eight-run experiment four ways and expects the same table from each: one job, two jobs,
// two shards merged, and the eight single commands printed by --list, merged.
TEST_F(SweepCli, JobsAndShardsGiveTheSameTable)
{
    ASSERT_EQ(Cli("sweep exp.toml --jobs 1 --out one.csv").status, 0);
    const std::vector<std::string> one = ReadLines(dir / "one.csv");
    // Nine lines: the header and one row for each of the eight runs (two create values times four
    // seeds).
    ASSERT_EQ(one.size(), 9u);
    // After run, the varied option, seed and generations comes one column per measure; the measure
    // given no name is called mean_born, from its stat and series.
    EXPECT_EQ(one[0], "run,create,seed,generations,final,mean_born,low,high,dies_at");
    // The seed varies fastest, so runs 0 to 3 use create 5 with seeds 1 to 4, and runs 4 to 7 use
    // "4,5".
    EXPECT_EQ(one[1].substr(0, 6), "0,5,1,");        // run 0: the first rule, seed 1
    EXPECT_EQ(one[5].substr(0, 10), "4,\"4,5\",1,"); // the list value is quoted

    ASSERT_EQ(Cli("sweep exp.toml --jobs 2 --out two.csv").status, 0);
    // Byte-for-byte equality: with two jobs the rows must still come out in run order, whichever
    // run finishes first.
    EXPECT_EQ(ReadFile(dir / "two.csv"), ReadFile(dir / "one.csv"));

    ASSERT_EQ(Cli("sweep exp.toml --shard 1/2 --out a.csv").status, 0);
    ASSERT_EQ(Cli("sweep exp.toml --shard 2/2 --out b.csv").status, 0);
    // Shard 1/2 holds four of the eight runs, plus the header.
    EXPECT_EQ(ReadLines(dir / "a.csv").size(), 5u);
    // The shards are passed in reverse order, so the merge has to order rows by run instead of
    // joining the files as given.
    ASSERT_EQ(Cli("sweep-merge b.csv a.csv --out merged.csv").status, 0);
    EXPECT_EQ(ReadFile(dir / "merged.csv"), ReadFile(dir / "one.csv"));

    // --list: one command line per run; their outputs merged give the table too.
    const auto list = Cli("sweep exp.toml --list");
    ASSERT_EQ(list.status, 0);
    // One command line for each run, eight in all.
    ASSERT_EQ(list.out.size(), 8u);
    std::string all;
    for (const std::string& line : list.out) {
        EXPECT_NE(line.find(" sweep "), std::string::npos);
        // Splits the line at its first space into the program and its arguments, then runs that
        // single command in the same folder.
        const auto single = RunCli(line.substr(0, line.find(' ')), line.substr(line.find(' ') + 1), dir, "", 60);
        ASSERT_EQ(single.status, 0) << line;
        // The outputs are joined unchanged; turning them into the table is left to sweep-merge.
        all += single.outText;
    }
    std::ofstream(dir / "singles.csv") << all;
    ASSERT_EQ(Cli("sweep-merge singles.csv").status, 0);
    // Given no --out, sweep-merge prints the merged table, which must equal the one from a single
    // sweep.
    EXPECT_EQ(Cli("sweep-merge singles.csv").outText, ReadFile(dir / "one.csv"));
}

TEST_F(SweepCli, AnInterruptedExperimentResumesWithoutRepeatingFinishedRuns)
{
    ASSERT_EQ(Cli("sweep exp.toml --out full.csv").status, 0);
    const std::vector<std::string> full = ReadLines(dir / "full.csv");
    // An interrupted table: three rows in the order they finished, the last one
    // marked so that a repeated run would show, and a torn line.
    std::string marked = full[2];
    // full[2] is run 1; its last field, dies_at, becomes 999, so a recomputed run 1 would show up
    // as a changed row.
    marked.replace(marked.rfind(','), std::string::npos, ",999");
    // Header, then runs 2, 0 and the marked run 1 out of order, then "7,4" with no newline, a torn
    // start of run 7 that must not count as done.
    std::ofstream(dir / "exp.csv") << full[0] << "\n" << full[3] << "\n" << full[1] << "\n" << marked << "\n7,4";
    const auto resumed = Cli("sweep exp.toml --jobs 2");
    ASSERT_EQ(resumed.status, 0);
    ASSERT_FALSE(resumed.err.empty());
    // Runs 0, 1 and 2 count as done; the torn run 7 does not, which leaves 5 to run.
    EXPECT_EQ(resumed.err[0], "sweep: 3 runs already in exp.csv; 5 to run");
    std::vector<std::string> expected = full;
    expected[2] = marked;
    // The resumed file is the whole table in run order: the marked row is kept as it was and the
    // torn line is gone.
    EXPECT_EQ(ReadLines(dir / "exp.csv"), expected);
    // Everything is in: nothing more runs.
    const auto again = Cli("sweep exp.toml");
    // A second sweep on the complete file finds all eight runs present and runs nothing.
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, std::vector<std::string>{"sweep: 8 runs already in exp.csv; 0 to run"});
}

TEST_F(SweepCli, MeasuresComeFromTheCommandsSeries)
{
    // Run 6 by hand: create 4,5, seed 3.
    ASSERT_EQ(Cli("ca3d --size 10 --random 150 --retain 4,5 --create 4,5 --seed 3 --generations 12 --csv s.csv").status,
              0);
    // The first line is the header; each later line is one generation, so the row count minus one
    // is the generations value expected in the table.
    const std::vector<std::string> series = ReadLines(dir / "s.csv");
    ASSERT_GE(series.size(), 2u);
    EXPECT_EQ(series[0], "generation,live,born,died");
    // low starts far above any count and high below any, so the first row sets both.
    double low = 1e18, high = -1, bornSum = 0;
    int bornCount = 0;
    std::string last;
    for (std::size_t i = 1; i < series.size(); ++i) {
        int generation, live, born, died;
        ASSERT_EQ(std::sscanf(series[i].c_str(), "%d,%d,%d,%d", &generation, &live, &born, &died), 4);
        low = std::min<double>(low, live);
        high = std::max<double>(high, died);
        // Matches the measure's from = 3 and to = 8, both ends included.
        if (generation >= 3 && generation <= 8) {
            bornSum += born;
            ++bornCount;
        }
        // Ends holding the live count of the final row, which is what stat "last" reports.
        last = std::to_string(live);
    }
    ASSERT_EQ(Cli("sweep exp.toml --run 6 --out -").status, 0);
    const auto row = Cli("sweep exp.toml --run 6 --out -").out;
    ASSERT_EQ(row.size(), 2u);
    char mean[64];
    // %.17g keeps enough digits to round-trip a double; both sides are parsed with stod before
    // comparing.
    std::snprintf(mean, sizeof mean, "%.17g", bornSum / bornCount);
    // Row prefix up to and including final: run, quoted create, seed, generations, final, then a
    // comma before mean_born.
    const std::string expected = "6,\"4,5\",3," + std::to_string(series.size() - 1) + "," + last + ",";
    EXPECT_EQ(row[1].substr(0, expected.size()), expected);
    // stod reads the mean_born field and stops at the comma that follows it.
    EXPECT_EQ(std::stod(row[1].substr(expected.size())), std::stod(mean));
    std::string lowHigh = ",";
    lowHigh += std::to_string(static_cast<int>(low));
    lowHigh += ',';
    lowHigh += std::to_string(static_cast<int>(high));
    lowHigh += ',';
    // The low and high fields are matched as ",low,high," anywhere in the row rather than by
    // position.
    EXPECT_NE(row[1].find(lowHigh), std::string::npos);
}

// Each broken experiment must fail with status 2 and exactly one stderr line containing the
// expected message.
TEST_F(SweepCli, MistakesAreOneLine)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"generations = 3\n[[measure]]\nseries = \"live\"\nstat = \"last\"\n", "command = \"NAME\" is required"},
        {"command = \"ca3d\"\n[[measure]]\nseries = \"live\"\nstat = \"last\"\n", "generations = N"},
        {"command = \"ca3d\"\ngenerations = 3\n", "at least one [[measure]]"},
        {"command = \"ca3d\"\ngenerations = 3\n[[measure]]\nseries = \"live\"\nstat = \"median\"\n",
         "is not last, mean, min, max or first"},
        {"command = \"ca3d\"\ngenerations = 3\n[vary]\n\"--random\" = { from = 5, to = 1 }\n[[measure]]\nseries = "
         "\"live\"\nstat = \"last\"\n",
         "'to' is below 'from'"},
        {"command = \"ca3d\"\ngenerations = 3\n[stop]\nwhen = \"live is zero\"\n[[measure]]\nseries = "
         "\"live\"\nstat = \"last\"\n",
         "is not a condition"},
        {"command = \"ca3d\"\ngenerations = 3\nseeds = 2\n[fixed]\n\"--size\" = \"10\"\n[[measure]]\nseries = "
         "\"rabbits\"\nstat = \"last\"\n",
         "'rabbits' is not a column of ca3d --csv"},
        {"command = \"ca3d\"\ngenerations = 3\n[fixed]\n\"--seed\" = 4\n[[measure]]\nseries = \"live\"\nstat = "
         "\"last\"\n",
         "--seed is set by the sweep itself"},
        {"command = [1\n", "exp.toml: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir / "exp.toml") << c.text;
        // --out - sends the table to stdout, so no table file is involved in these cases.
        const auto outcome = Cli("sweep exp.toml --jobs 1 --out -");
        EXPECT_EQ(outcome.status, 2);
        ASSERT_EQ(outcome.err.size(), 1u);
        EXPECT_NE(outcome.err[0].find(c.message), std::string::npos) << outcome.err[0];
    }
    std::ofstream(dir / "other.csv") << "run,x\n0,1\n";
    std::ofstream(dir / "exp.toml") << Experiment;
    // other.csv has a header that does not fit this experiment, so the sweep is refused and the
    // file is not touched.
    const auto wrongTable = Cli("sweep exp.toml --out other.csv");
    EXPECT_EQ(wrongTable.status, 2);
    EXPECT_EQ(ReadFile(dir / "other.csv"), "run,x\n0,1\n"); // left as it was
    // Shard 3 of 2 does not exist.
    EXPECT_EQ(Cli("sweep exp.toml --shard 3/2").status, 2);
    // exp.toml is not a table, so the merge is refused.
    EXPECT_EQ(Cli("sweep-merge other.csv exp.toml").status, 2);
}

// Each stdout line of grf, with its spaces turned into commas, must equal the matching CSV row
// after the header.
TEST_F(SweepCli, GrfCsvRowsAreItsGenerationLines)
{
    const auto run = Cli("grf --seed 5 --generations 30 --csv g.csv");
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> csv = ReadLines(dir / "g.csv");
    ASSERT_EQ(csv.size(), run.out.size() + 1);
    EXPECT_EQ(csv[0], "generation,grass,rabbits,foxes");
    for (std::size_t i = 0; i < run.out.size(); ++i) {
        std::string line = run.out[i];
        std::replace(line.begin(), line.end(), ' ', ',');
        EXPECT_EQ(csv[i + 1], line);
    }
}
