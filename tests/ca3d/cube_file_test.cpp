#include "ca3d/universe_file.h"
#include "file_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace ca3d;
using ca3d_test::UniverseFiles;

TEST_F(UniverseFiles, CubeRoundTripAtTen)
{
    platform::Random soup(4);
    for (uint8_t& cell : u.Cells())
        cell = static_cast<uint8_t>(soup.next(256));
    const std::vector<uint8_t> saved = u.Cells();
    const std::string path = (dir / "NewVyre.l01").string();
    ASSERT_TRUE(WriteCubeFile(path, saved));
    EXPECT_EQ(Read(path), saved); // byte (i*S + j)*S + k is cell [i][j][k]
    u.Clear();
    const LoadResult r = LoadUniverseFile(u, path, pattern, errors);
    EXPECT_TRUE(r.StartRun);
    EXPECT_EQ(r.RunName, "NewVyre.l01");
    EXPECT_FALSE(r.SizeChanged);
    EXPECT_EQ(u.Cells(), saved);
}

// A cube file reads rows of the universe's own edge length: a ".l01" in a
// universe of 100 fills the first ten rows and nothing else.
TEST_F(UniverseFiles, SmallCubeIntoALargerUniverseFillsRowsOfTheLargerEdge)
{
    u.SetMaxIndex(99);
    u.Cell(50, 50, 50) = 1; // cleared by the load
    const std::vector<uint8_t> bytes = Counting(1000);
    LoadUniverseFile(u, Write("small.L01", bytes), pattern, errors);
    ASSERT_EQ(u.MaxIndex(), 99);
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            for (int k = 0; k < 100; ++k) {
                const uint8_t expected = (i == 0 && j < 10) ? bytes[j * 100 + k] : 0;
                ASSERT_EQ(u.Cell(i, j, k), expected) << i << " " << j << " " << k;
            }
}

TEST_F(UniverseFiles, CubeExtensionSizeRule)
{
    struct Case {
        int before;
        const char* ext;
        int after;
    };
    const Case cases[] = {{9, ".l05", 49},    {48, ".l05", 49},   {99, ".l05", 99}, {253, ".l25", 254},
                          {254, ".l25", 254}, {299, ".l01", 299}, {9, ".l01", 9},   {0, ".l01", 9}};
    for (const Case& c : cases) {
        u.SetMaxIndex(c.before);
        const LoadResult r = LoadUniverseFile(u, Write(std::string("cube") + c.ext, {1, 2, 3}), pattern, errors);
        EXPECT_EQ(u.MaxIndex(), c.after) << c.before << c.ext;
        EXPECT_EQ(r.SizeChanged, c.before != c.after || c.before <= 8) << c.before << c.ext;
        EXPECT_EQ(u.Cell(0, 0, 2), 3);
    }
    EXPECT_EQ(FindCubeExtension(9), "l01");
    EXPECT_EQ(FindCubeExtension(254), "l25");
    EXPECT_EQ(FindCubeExtension(511), "l50");
    EXPECT_EQ(FindCubeExtension(299), "l30");
    EXPECT_EQ(FindCubeExtension(399), "l40");
}

TEST_F(UniverseFiles, UnknownExtensionAbandonsTheLoad)
{
    u.Cell(1, 2, 3) = 1;
    for (const char* name : {"notes.txt", "cube.l03", "noextension"}) {
        const LoadResult r = LoadUniverseFile(u, Write(name, {1, 1, 1}), pattern, errors);
        EXPECT_EQ(r.Error, "FATAL FILE ERROR") << name;
        EXPECT_FALSE(r.StartRun) << name;
        EXPECT_EQ(u.Cell(1, 2, 3), 1) << name;
    }
}

TEST_F(UniverseFiles, EndOfRunSaves)
{
    u.Cell(4, 4, 4) = 1;
    u.StepConway(); // previous copy: the lone cell; cells: empty
    testing_support::ScriptedDialogs dialogs;
    const std::string start = (dir / "a.l01").string(), end = (dir / "b.l01").string();
    dialogs.saveAnswers = {start, end};
    OfferEndOfRunSaves(u, dialogs, dir.string(), true, true);
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs.saveRequests[0].name, "RandomVyre.l01");
    EXPECT_EQ(dialogs.saveRequests[0].filter, "Vyre files|*.l01");
    EXPECT_EQ(dialogs.saveRequests[0].defaultExtension, "l01");
    EXPECT_EQ(dialogs.saveRequests[0].folder, dir.string());
    EXPECT_EQ(dialogs.saveRequests[1].name, "NewVyre.l01");
    EXPECT_EQ(Read(start), u.PreviousCopy());
    EXPECT_EQ(Read(end), u.Cells());
    EXPECT_EQ(Read(start)[u.Index(4, 4, 4)], 1);

    // The start file cannot be created: an error is shown and the end save is
    // not offered. A cancelled dialog writes nothing and goes on.
    testing_support::ScriptedDialogs failing;
    failing.saveAnswers = {(dir / "missing" / "a.l01").string()};
    OfferEndOfRunSaves(u, failing, dir.string(), true, true);
    EXPECT_EQ(failing.saveRequests.size(), 1u);
    EXPECT_EQ(failing.messages.size(), 1u);
    testing_support::ScriptedDialogs cancelling;
    cancelling.saveAnswers = {std::nullopt, std::nullopt};
    OfferEndOfRunSaves(u, cancelling, dir.string(), true, true);
    EXPECT_EQ(cancelling.saveRequests.size(), 2u);

    // At 300 the save gets an extension that loads again at that size.
    u.SetMaxIndex(299);
    u.Cell(7, 8, 9) = 1;
    testing_support::ScriptedDialogs at300;
    const std::string saved = (dir / "NewVyre.l30").string();
    at300.saveAnswers = {saved};
    OfferEndOfRunSaves(u, at300, dir.string(), false, true);
    EXPECT_EQ(at300.saveRequests[0].name, "NewVyre.l30");
    u.SetMaxIndex(9);
    LifPattern pattern;
    testing_support::RecordingDataErrors errors;
    const LoadResult back = LoadUniverseFile(u, saved, pattern, errors);
    EXPECT_TRUE(back.StartRun);
    EXPECT_EQ(u.MaxIndex(), 299);
    EXPECT_EQ(u.Cell(7, 8, 9), 1);
}

// A file that exists but cannot be read is reported as such, whatever the
// loader; the universe is left as it was and no run starts. /proc/self/mem is
// a regular file whose first page fails to read (EIO), even for a privileged
// user; a pipe is refused without being opened for reading.
TEST_F(UniverseFiles, UnreadableFilesAreReportedAndLoadNothing)
{
    namespace fs = std::filesystem;
    struct Case {
        std::string name;
        enum { Missing, Unreadable, Pipe } kind;
        const char* error;
    } cases[] = {
        {"gone.l01", Case::Missing, "File not found"},        {"gone.lif", Case::Missing, "File not found"},
        {"gone.lmf", Case::Missing, "File not found"},        {"mem.l01", Case::Unreadable, "File cannot be read"},
        {"mem.lif", Case::Unreadable, "File cannot be read"}, {"mem.llf", Case::Unreadable, "File cannot be read"},
        {"pipe.l05", Case::Pipe, "Not a regular file"},       {"pipe.lif", Case::Pipe, "Not a regular file"},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / c.name;
        if (c.kind == Case::Unreadable) {
            fs::create_symlink("/proc/self/mem", path);
        } else if (c.kind == Case::Pipe) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
        u.SetMaxIndex(9);
        u.Cell(4, 4, 4) = 7;
        const LoadResult r = LoadUniverseFile(u, path.string(), pattern, errors);
        EXPECT_FALSE(r.StartRun) << c.name;
        EXPECT_EQ(r.Error, c.error) << c.name;
        EXPECT_NE(r.Problem, platform::ReadProblem::None) << c.name;
        EXPECT_EQ(u.MaxIndex(), 9) << c.name;
        EXPECT_EQ(u.Cell(4, 4, 4), 7) << c.name;
    }
}
