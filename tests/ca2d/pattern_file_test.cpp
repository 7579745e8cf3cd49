/*
 * Tests raw pattern files, which hold one byte per cell, column by column, with the grid size
 * implied by the file extension. Reads take a file's first bytes and reject short, missing,
 * non-regular or unreadable paths with a reason and no cells. Placement puts a medium pattern in
 * the middle of the full pixel grid. Writes must keep raw start values and leave the old file,
 * with no temporary file, when they fail.
 */
#include "ca2d/conway.h"
#include "ca2d/pattern_file.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace ca2d;
namespace fs = std::filesystem;

namespace {

class PatternFileTest : public testing_support::TempFolderTest {
protected:
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) { return write(name, bytes); }
};

} // namespace

TEST_F(PatternFileTest, BytesAreCellsColumnByColumn)
{
    struct Case {
        std::size_t liveByte;
        int x, y;
    } cases[] = {{0, 0, 0}, {24, 1, 0}, {23, 0, 23}, {935, 38, 23}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(936, 0);
        bytes[c.liveByte] = 1;
        auto read = ReadPatternFile(file("one.llf", bytes), Grid39x24);
        ASSERT_TRUE(read.Ok());
        ConwayRun run(Grid39x24);
        run.SeedFromBytes(read.Cells);
        int live = 0;
        // Summing the start bytes counts live cells here only because the single set byte holds 1.
        for (uint8_t v : run.StartCells.Bytes())
            live += v;
        EXPECT_EQ(live, 1);
        EXPECT_EQ(run.StartCells.At(c.x, c.y), 1) << "byte " << c.liveByte;
    }
}

TEST_F(PatternFileTest, LongFileLoadsItsFirstBytesAndShortFileFails)
{
    std::vector<uint8_t> bytes(1000, 0);
    bytes[935] = 5;
    bytes[936] = 9;
    // Only the first 936 bytes are read, so byte 935 (value 5) is the last cell and byte 936
    // (value 9) is dropped.
    auto read = ReadPatternFile(file("long.llf", bytes), Grid39x24);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.Cells.size(), 936u);
    EXPECT_EQ(read.Cells.back(), 5);

    // 935 bytes is one short of a 39 x 24 grid.
    EXPECT_FALSE(ReadPatternFile(file("short.llf", std::vector<uint8_t>(935, 1)), Grid39x24).Ok());
    EXPECT_FALSE(ReadPatternFile((dir / "missing.llf").string(), Grid39x24).Ok());
}

TEST_F(PatternFileTest, AFileThatCannotBeReadSaysWhy)
{
    using platform::ReadProblem;
    const std::string fifo = (dir / "pipe.llf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /proc/self/mem is a regular file whose first page cannot be read (EIO):
    // an existing file that fails to read, even for a privileged user.
    const std::string unreadable = (dir / "mem.llf").string();
    fs::create_symlink("/proc/self/mem", unreadable);
    fs::create_directory(dir / "folder.llf");
    struct Case {
        std::string path;
        ReadProblem problem;
    } cases[] = {
        {(dir / "missing.llf").string(), ReadProblem::NotFound},
        {(dir / "no-folder" / "x.llf").string(), ReadProblem::NotFound},
        {file("short.llf", std::vector<uint8_t>(935, 1)), ReadProblem::TooShort},
        {(dir / "folder.llf").string(), ReadProblem::NotRegularFile},
        {fifo, ReadProblem::NotRegularFile}, // refused at once: a pipe without a writer never blocks
        {unreadable, ReadProblem::Unreadable},
    };
    for (const Case& c : cases) {
        const PatternRead read = ReadPatternFile(c.path, Grid39x24);
        EXPECT_EQ(read.Problem, c.problem) << c.path;
        // A failed read never leaves partial cells behind.
        EXPECT_TRUE(read.Cells.empty()) << c.path;
    }
}

TEST_F(PatternFileTest, MediumPatternSitsInTheMiddleOfTheFullPixelGrid)
{
    std::vector<uint8_t> medium(3744, 0);
    medium[0] = 1;            // (0, 0)
    // 77 × 48 + 47 is the column-by-column index of (77, 47) in a grid 48 high.
    medium[77 * 48 + 47] = 1; // (77, 47)
    std::vector<uint8_t> large;
    PlacePattern(medium, large, Place78x48In156x96);
    ASSERT_EQ(large.size(), 14976u);
    // The medium grid is offset by (39, 24) in the 156 x 96 grid, so (x, y) moves to byte (x + 39)
    // × 96 + y + 24.
    EXPECT_EQ(large[39 * 96 + 24], 1);
    EXPECT_EQ(large[(77 + 39) * 96 + 47 + 24], 1);
    int live = 0;
    for (uint8_t v : large)
        live += v;
    EXPECT_EQ(live, 2);
}

TEST_F(PatternFileTest, StartValuesKeepRawBytesAndEndValuesAreZeroOrOne)
{
    std::vector<uint8_t> bytes(936, 0);
    // The value 7 rather than 1 shows that start cells keep the raw bytes.
    for (int x = 18; x <= 20; ++x)
        bytes[static_cast<std::size_t>(x) * 24 + 12] = 7;
    ConwayRun run(Grid39x24);
    run.Mode = EdgeMode::Walled;
    run.SeedFromBytes(ReadPatternFile(file("seven.llf", bytes), Grid39x24).Cells);
    run.BuildFirstGeneration();
    run.Step();
    const std::string start = (dir / "start.llf").string();
    const std::string end = (dir / "end.llf").string();
    ASSERT_TRUE(WritePatternFile(start, run.StartCells.Bytes()));
    ASSERT_TRUE(WritePatternFile(end, run.Cells.Bytes()));
    EXPECT_EQ(ReadPatternFile(start, Grid39x24).Cells, bytes);
    const auto endBytes = ReadPatternFile(end, Grid39x24);
    ASSERT_TRUE(endBytes.Ok());
    // After a step every end value is 0 or 1, even though the live start cells held 7.
    for (uint8_t v : endBytes.Cells)
        EXPECT_LE(v, 1);
}

TEST_F(PatternFileTest, FailedWriteKeepsTheOldFile)
{
    const std::string path = file("keep.llf", std::vector<uint8_t>(936, 1));
    std::string error;
    {
        // A 100-byte file size limit makes the 936-byte write fail while this block lasts.
        testing_support::FileSizeLimit limit(100);
        EXPECT_FALSE(WritePatternFile(path, std::vector<uint8_t>(936, 0), &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadPatternFile(path, Grid39x24).Cells, std::vector<uint8_t>(936, 1));
    // Only keep.llf remains in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1)
        << "the temporary file is removed";
}

TEST(PatternShape, ExtensionAloneTellsTheSize)
{
    // Extensions match regardless of letter case and with or without the leading dot.
    EXPECT_EQ(FindShapeForExtension(".llf")->CellCount(), 936);
    EXPECT_EQ(FindShapeForExtension("LMF")->CellCount(), 3744);
    EXPECT_EQ(FindShapeForExtension(".Lrf")->CellCount(), 14976);
    EXPECT_FALSE(FindShapeForExtension(".bmp"));
}
