// vyre-cli --csv on every command: a header row, then one row a generation or
// frame holding the figures the command prints on that generation's line.

#include "creatures/state_files.h"
#include "creatures/termites.h"
#include "support/cli_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Outcome = testing_support::CliOutcome;

// For spaces, empty fields are dropped, so runs of blanks in a printed line act as one separator.
// For commas, empty fields are kept, so the row length stays equal to the header's column count.
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);)
        if (separator != ' ' || !field.empty())
            fields.push_back(field);
    return fields;
}

class SeriesCsvCli : public testing_support::TempFolderTest {
protected:
    // The last argument to RunCli is the same value used in every call from this fixture.
    Outcome Run(const std::string& arguments) { return testing_support::RunCli(VYRE_CLI, arguments, dir, "", 120); }
    // Paths are quoted because they are joined into one argument string.
    std::string Path(const std::string& name) const { return testing_support::ShellQuoted(dir / name); }
};

// Each entry in fields is a word index into the printed line. For example, ca2d's {0, 2, 1} means
// the live column equals word 2 and the changed column equals word 1. flock3d's mean_speed, column
// 4, is compared with word 10 within 5e-7, half of the sixth decimal place.
TEST_F(SeriesCsvCli, EveryRowHoldsTheFiguresOfItsGenerationLine)
{
    // For each CSV column, the field of the printed line it equals (-1: not
    // on the line; checked on its own below). A real column is compared to
    // the six decimals the line prints. The flock3d run loses birds to the
    // hunter and has hungry birds at its end.
    struct Case {
        const char* name;
        std::string arguments;
        const char* header;
        std::vector<int> fields;
        // -1 means no column is compared as a real number.
        int realColumn = -1;
    } cases[] = {
        {"ca2d",
         "ca2d --size large --edge torus --random --seed 3 --generations 8",
         "generation,live,changed",
         {0, 2, 1}},
        {"ca3d", "ca3d --size 10 --random 200 --seed 2 --generations 4", "generation,live,born,died", {0, 2, -1, -1}},
        {"termites", "termites --size 40x30 --seed 5 --generations 12", "generation,carried,piled", {0, 2, -1}},
        {"ants", "ants --size 40x30 --ants 6 --seed 6 --generations 12", "generation,first,second", {0, 1, 2}},
        {"grf", "grf --seed 4 --generations 6", "generation,grass,rabbits,foxes", {0, 1, 2, 3}},
        {"flock3d",
         "flock3d --seed 3 --frames 470 --attack 4 --attack 100",
         "frame,alive,feeding,hungry,mean_speed",
         {0, 3, 5, 7, 10},
         4},
        {"flock25d", "flock25d --scenario birdseye --seed 1 --frames 12", "frame,in_pie,grounded,flying", {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string csvName = std::string(c.name) + ".csv";
        const Outcome o = Run(c.arguments + " --csv " + Path(csvName));
        ASSERT_EQ(o.status, 0) << (o.err.empty() ? "" : o.err[0]);
        std::vector<std::string> lines;
        for (const std::string& line : o.out)
            if (line.rfind("stop ", 0) != 0) // the flock25d closing line
                lines.push_back(line);
        ASSERT_FALSE(lines.empty());
        const std::vector<std::string> rows = testing_support::ReadLines(dir / csvName);
        // There is exactly one row per generation line, plus the header.
        ASSERT_EQ(rows.size(), lines.size() + 1);
        EXPECT_EQ(rows[0], c.header);
        for (std::size_t r = 0; r < lines.size(); ++r) {
            SCOPED_TRACE(lines[r]);
            const std::vector<std::string> line = Split(lines[r], ' ');
            const std::vector<std::string> row = Split(rows[r + 1], ',');
            ASSERT_EQ(row.size(), c.fields.size());
            for (std::size_t k = 0; k < row.size(); ++k) {
                if (c.fields[k] < 0)
                    continue;
                // at() throws if the line has fewer words than the mapping expects, and that fails
                // the case.
                const std::string& printed = line.at(static_cast<std::size_t>(c.fields[k]));
                if (static_cast<int>(k) == c.realColumn)
                    EXPECT_NEAR(std::strtod(row[k].c_str(), nullptr), std::strtod(printed.c_str(), nullptr), 5e-7);
                else
                    EXPECT_EQ(row[k], printed) << "column " << k;
            }
        }
    }
}

TEST_F(SeriesCsvCli, TermitePilesAreTheChipsOfTheWorldAfterTheSweep)
{
    // The piled column against the world saved after the same number of
    // sweeps of the same seeded run.
    const Outcome o = Run("termites --size 30x20 --seed 9 --generations 4 --csv " + Path("t.csv"));
    ASSERT_EQ(o.status, 0) << (o.err.empty() ? "" : o.err[0]);
    const std::vector<std::string> rows = testing_support::ReadLines(dir / "t.csv");
    ASSERT_EQ(rows.size(), 5u);
    // Each number of sweeps is a separate run with the same seed. Row index sweeps is the row
    // after that many sweeps, because row 0 is the header.
    for (int sweeps = 1; sweeps <= 4; ++sweeps) {
        SCOPED_TRACE(sweeps);
        const std::string end = "end" + std::to_string(sweeps) + ".txt";
        ASSERT_EQ(
            Run("termites --size 30x20 --seed 9 --generations " + std::to_string(sweeps) + " --save-end " + Path(end))
                .status,
            0);
        std::string error;
        const auto world = creatures::LoadTermiteState((dir / end).string(), error);
        ASSERT_TRUE(world) << error;
        // Column 2 is "piled".
        EXPECT_EQ(Split(rows[static_cast<std::size_t>(sweeps)], ',').at(2), std::to_string(world->ChipsInPiles()));
    }
}

TEST_F(SeriesCsvCli, ACsvThatCannotBeWrittenStopsTheRunBeforeItStarts)
{
    // Each command gets a --csv path inside a folder that does not exist.
    for (const std::string command :
         {"termites --generations 3", "ants --generations 3", "flock3d --frames 3", "flock25d --scenario birdseye"}) {
        SCOPED_TRACE(command);
        const Outcome o = Run(command + " --csv " + Path("missing/folder/s.csv"));
        // Status 2 with nothing on stdout shows the run stopped before printing any generation
        // line. The single error line must name --csv.
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.out.empty());
        ASSERT_EQ(o.err.size(), 1u);
        EXPECT_NE(o.err[0].find("--csv"), std::string::npos) << o.err[0];
    }
}

} // namespace
