#include "ca2d/conway.h"
#include "ca2d/pattern_file.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
        auto read = ReadPatternFile(file("one.llf", bytes), 39, 24);
        ASSERT_TRUE(read);
        ConwayRun run(LargeShape);
        SeedFromBytes(run, *read);
        int live = 0;
        for (uint8_t v : run.StartCells.bytes())
            live += v;
        EXPECT_EQ(live, 1);
        EXPECT_EQ(run.StartCells.at(c.x, c.y), 1) << "byte " << c.liveByte;
    }
}

TEST_F(PatternFileTest, LongFileLoadsItsFirstBytesAndShortFileFails)
{
    std::vector<uint8_t> bytes(1000, 0);
    bytes[935] = 5;
    bytes[936] = 9;
    auto read = ReadPatternFile(file("long.llf", bytes), 39, 24);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 936u);
    EXPECT_EQ(read->back(), 5);

    EXPECT_FALSE(ReadPatternFile(file("short.llf", std::vector<uint8_t>(935, 1)), 39, 24));
    EXPECT_FALSE(ReadPatternFile((dir / "missing.llf").string(), 39, 24));
}

TEST_F(PatternFileTest, MediumPatternSitsInTheMiddleOfTheFullPixelGrid)
{
    std::vector<uint8_t> medium(3744, 0);
    medium[0] = 1;                // (0, 0)
    medium[77 * 48 + 47] = 1;     // (77, 47)
    std::vector<uint8_t> large;
    PlacePattern(medium, large, MediumIntoSmall);
    ASSERT_EQ(large.size(), 14976u);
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
    for (int x = 18; x <= 20; ++x)
        bytes[static_cast<std::size_t>(x) * 24 + 12] = 7;
    ConwayRun run(LargeShape);
    run.Mode = EdgeMode::Walled;
    SeedFromBytes(run, *ReadPatternFile(file("seven.llf", bytes), 39, 24));
    Prepare(run);
    Step(run);
    const std::string start = (dir / "start.llf").string();
    const std::string end = (dir / "end.llf").string();
    ASSERT_TRUE(WritePatternFile(start, run.StartCells.bytes()));
    ASSERT_TRUE(WritePatternFile(end, run.Cells.bytes()));
    EXPECT_EQ(*ReadPatternFile(start, 39, 24), bytes);
    const auto endBytes = ReadPatternFile(end, 39, 24);
    ASSERT_TRUE(endBytes);
    for (uint8_t v : *endBytes)
        EXPECT_LE(v, 1);
}

TEST_F(PatternFileTest, FailedWriteKeepsTheOldFile)
{
    const std::string path = file("keep.llf", std::vector<uint8_t>(936, 1));
    std::string error;
    {
        testing_support::FileSizeLimit limit(100);
        EXPECT_FALSE(WritePatternFile(path, std::vector<uint8_t>(936, 0), &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(*ReadPatternFile(path, 39, 24), std::vector<uint8_t>(936, 1));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1)
        << "the temporary file is removed";
}

TEST(PatternShape, ExtensionAloneTellsTheSize)
{
    EXPECT_EQ(ShapeForExtension(".llf")->cells(), 936);
    EXPECT_EQ(ShapeForExtension("LMF")->cells(), 3744);
    EXPECT_EQ(ShapeForExtension(".Lrf")->cells(), 14976);
    EXPECT_FALSE(ShapeForExtension(".bmp"));
}
