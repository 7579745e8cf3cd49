#include "ca3d/universe_file.h"
#include "file_fixture.h"

#include <gtest/gtest.h>

using namespace ca3d;
using ca3d_test::UniverseFiles;

TEST_F(UniverseFiles, GridInTheMiddlePlane)
{
    const std::vector<uint8_t> bytes = Counting(39 * 24);
    const LoadResult r = LoadUniverseFile(u, Write("glider.LLF", bytes), pattern, errors);
    EXPECT_TRUE(r.StartRun);
    EXPECT_TRUE(r.SizeChanged);
    ASSERT_EQ(u.MaxIndex(), 49);
    int64_t placed = 0;
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j)
            for (int k = 0; k < 50; ++k) {
                const bool inside = i >= 5 && i <= 43 && j >= 12 && j <= 35 && k == 24;
                const uint8_t expected = inside ? bytes[(i - 5) * 24 + (j - 12)] : 0;
                ASSERT_EQ(u.Cell(i, j, k), expected);
                placed += inside;
            }
    EXPECT_EQ(placed, 39 * 24);

    // At a larger size the grid keeps its offsets and goes to MaxIndex div 2.
    u.SetMaxIndex(99);
    LoadUniverseFile(u, Write("glider.llf", bytes), pattern, errors);
    EXPECT_EQ(u.MaxIndex(), 99);
    EXPECT_EQ(u.Cell(5, 12, 49), bytes[0]);

    // A .lrf enlarges to 199 with offsets 20 and 50.
    LoadUniverseFile(u, Write("big.lrf", Counting(156 * 96)), pattern, errors);
    EXPECT_EQ(u.MaxIndex(), 199);
    EXPECT_EQ(u.Cell(20 + 155, 50 + 95, 99), Counting(156 * 96).back());
}

TEST_F(UniverseFiles, ShortGridKeepsWhatWasReadAndStartsNoRun)
{
    const LoadResult r = LoadUniverseFile(u, Write("short.llf", {7, 7, 7}), pattern, errors);
    EXPECT_FALSE(r.StartRun);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_EQ(u.Cell(5, 14, 24), 7);
    EXPECT_EQ(u.Cell(5, 15, 24), 0);
    // A grid of another kind's extension is not read at all.
    EXPECT_FALSE(LoadGridFile(u, Write("x.lmf", Counting(10)), GridKinds[0]).StartRun);
}
