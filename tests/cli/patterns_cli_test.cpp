// RLE and plain-text patterns through vyre-cli ca2d and ca3d: loaded centred,
// saved as RLE and loaded back to the same run, refused with the reason when
// they do not fit, and the --csv series equal to the generation lines.

#include "support/cli_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::RunCli;

namespace {

// The glider gun: 36 x 9 cells, a glider every 30 generations.
const char* const Gun =
    "#N Gosper glider gun\n"
    "#C the first known gun\n"
    "x = 36, y = 9, rule = B3/S23\n"
    "24bo$22bobo$12b2o6b2o12b2o$11bo3bo4b2o12b2o$2o8bo5bo3b2o$2o8bo3bob2o4b\n"
    "obo$10bo5bo7bo$11bo3bo$12b2o!\n";

class PatternsCli : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::ofstream(dir / "gun.rle") << Gun;
    }
    testing_support::CliOutcome Cli(const std::string& arguments) { return RunCli(VYRE_CLI, arguments, dir, "", 120); }
};

// "generation a b" lines against "generation,x,y" CSV rows (x, y as named).
void ExpectCsvMatchesLines(const std::vector<std::string>& lines, const std::vector<std::string>& csv, bool swap)
{
    ASSERT_EQ(csv.size(), lines.size() + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        long long g, a, b;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lld %lld %lld", &g, &a, &b), 3);
        const std::string row =
            std::to_string(g) + "," + std::to_string(swap ? b : a) + "," + std::to_string(swap ? a : b);
        EXPECT_EQ(csv[i + 1].substr(0, row.size()), row);
    }
}

} // namespace

TEST_F(PatternsCli, GunRunsInEveryGridAndSavesRle)
{
    struct Case {
        const char* size;
        bool fits;
    } cases[] = {{"large", true}, {"medium", true}, {"fullsmall", true}, {"fullpixel", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const auto run = Cli(std::string("ca2d --size ") + c.size +
                             " --edge walled --load gun.rle --generations 60 --save-end end.rle --csv s.csv");
        ASSERT_EQ(run.status, 0) << (run.err.empty() ? "" : run.err[0]);
        EXPECT_EQ(run.err, std::vector<std::string>{"pattern rule B3/S23: Conway"});
        ExpectCsvMatchesLines(run.out, ReadLines(dir / "s.csv"), true);
        EXPECT_EQ(ReadLines(dir / "s.csv")[0], "generation,live,changed");
        // The end values written as RLE start the same run again.
        const auto again = Cli(std::string("ca2d --size ") + c.size +
                               " --edge walled --load end.rle --generations 30 --save-end end2.lmf");
        ASSERT_EQ(again.status, 0);
        const auto direct = Cli(std::string("ca2d --size ") + c.size +
                                " --edge walled --load gun.rle --generations 90 --save-end end2.rle");
        ASSERT_EQ(direct.status, 0);
        if (direct.out.size() == 90) { // the run did not settle before
            EXPECT_EQ(again.out.back().substr(again.out.back().find(' ')),
                      direct.out.back().substr(direct.out.back().find(' ')));
        }
    }
    // At 60 generations on the medium grid the gun has fired twice: 36 + 2 x 5 cells.
    ASSERT_EQ(Cli("ca2d --size medium --edge torus --load gun.rle --generations 60").out[59], "60 47 46");
}

TEST_F(PatternsCli, RefusalsAndRules)
{
    std::ofstream(dir / "wide.cells") << std::string(40, 'O') << "\n";
    const auto wide = Cli("ca2d --size large --edge torus --load wide.cells");
    EXPECT_EQ(wide.status, 2);
    EXPECT_EQ(wide.err, std::vector<std::string>{"vyre-cli ca2d: 'wide.cells': the pattern is 40 x 1 cells, larger "
                                                 "than the 39 x 24 grid"});
    EXPECT_EQ(Cli("ca2d --size medium --edge torus --load wide.cells --generations 1").status, 0);

    std::ofstream(dir / "huge.rle") << "x = 3, y = 3\n123456789o!\n";
    const auto huge = Cli("ca2d --size large --edge torus --load huge.rle");
    EXPECT_EQ(huge.status, 2);
    EXPECT_EQ(huge.err, std::vector<std::string>{"vyre-cli ca2d: 'huge.rle': line 2: a run count above 4096"});

    std::ofstream(dir / "brain.rle") << "x = 3, y = 1, rule = B2/S/C3\n3o!\n";
    EXPECT_EQ(Cli("ca2d --size medium --edge torus --load brain.rle --generations 1").err,
              std::vector<std::string>{"pattern rule B2/S/C3 is Brians Brain; this run follows B3/S23"});
    EXPECT_EQ(Cli("ca2d --alien brain --member off --edge torus --load brain.rle --generations 1").err,
              std::vector<std::string>{"pattern rule B2/S/C3: Brians Brain"});
    std::ofstream(dir / "highlife.rle") << "x = 3, y = 1, rule = B36/S23\n3o!\n";
    EXPECT_EQ(Cli("ca2d --size medium --edge torus --load highlife.rle --generations 1").err,
              std::vector<std::string>{"pattern rule B36/S23: none of the 2-D rules; ignored, the run follows B3/S23"});
}

TEST_F(PatternsCli, ThreeDimensionalMiddlePlane)
{
    const auto run = Cli("ca3d --size 50 --load gun.rle --generations 5 --csv s.csv --save-start start.l05");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, std::vector<std::string>{"pattern rule B3/S23: followed"});
    const std::vector<std::string> csv = ReadLines(dir / "s.csv");
    EXPECT_EQ(csv[0], "generation,live,born,died");
    // Each row against its generation line "generation changes population":
    // born - died is the change of population, born + died the changed cells.
    ASSERT_EQ(csv.size(), run.out.size() + 1);
    long long previous = 36;
    for (std::size_t i = 1; i < csv.size(); ++i) {
        long long g, live, born, died, lineG, changes, population;
        ASSERT_EQ(std::sscanf(csv[i].c_str(), "%lld,%lld,%lld,%lld", &g, &live, &born, &died), 4);
        ASSERT_EQ(std::sscanf(run.out[i - 1].c_str(), "%lld %lld %lld", &lineG, &changes, &population), 3);
        EXPECT_EQ(g, lineG);
        EXPECT_EQ(live, population);
        EXPECT_EQ(born + died, changes);
        EXPECT_EQ(live - previous, born - died);
        previous = live;
    }
    // The start cube holds the gun in plane 24, from (7, 20): (49 - 35) / 2, (49 - 8) / 2.
    const std::string cube = ReadFile(dir / "start.l05");
    ASSERT_EQ(cube.size(), 125000u);
    auto cell = [&](int i, int j, int k) { return cube[static_cast<std::size_t>((i * 50 + j) * 50 + k)]; };
    EXPECT_EQ(cell(7 + 24, 20, 24), 1);
    EXPECT_EQ(cell(7 + 0, 20 + 4, 24), 1);
    int live = 0;
    for (char c : cube)
        live += c != 0;
    EXPECT_EQ(live, 36);

    // A rule the table can hold is followed; --retain/--create win over it.
    std::ofstream(dir / "r.rle") << "x = 2, y = 2, rule = B5/S45\n2o$2o!\n";
    EXPECT_EQ(Cli("ca3d --size 10 --load r.rle --generations 1").err,
              std::vector<std::string>{"pattern rule B5/S45: followed"});
    EXPECT_EQ(Cli("ca3d --size 10 --load r.rle --generations 1 --retain 2 --create 3").err,
              std::vector<std::string>{"pattern rule B5/S45: ignored, --retain and --create give the rule"});
    std::ofstream(dir / "g.rle") << "x = 2, y = 2, rule = B2/S/C3\n2o$2o!\n";
    EXPECT_EQ(Cli("ca3d --size 10 --load g.rle --generations 1").err,
              std::vector<std::string>{"The pattern's rule \"B2/S/C3\" is not a rule of the 3-D automaton (two states, "
                                       "counted neighbours); it is ignored."});
    // The middle plane written as RLE loads back to the same start.
    ASSERT_EQ(Cli("ca3d --size 50 --load gun.rle --generations 3 --save-end plane.rle").status, 0);
    ASSERT_EQ(Cli("ca3d --size 50 --load gun.rle --generations 3 --save-end end.l05").status, 0);
    ASSERT_EQ(Cli("ca3d --size 50 --load plane.rle --generations 1 --save-start again.l05").status, 0);
    std::string plane = ReadFile(dir / "end.l05");
    for (std::size_t i = 0; i < plane.size(); ++i)
        if (i % 50 != 24)
            plane[i] = 0;
    EXPECT_EQ(ReadFile(dir / "again.l05"), plane);
    EXPECT_EQ(ReadFile(dir / "plane.rle").substr(0, 30), "x = 50, y = 50, rule = B3/S23\n");
}
