/*
 * Checks that one NoiseGrid pass takes one scripted draw per cell and that Paint turns each cell
 * into one of two colours.
 */
#include "scenes/noise.h"

#include "creatures/draws.h"

#include <gtest/gtest.h>

namespace {

TEST(Noise, APassDrawsOneBitACellColumnByColumn)
{
    scenes::NoiseGrid grid(2);
    auto draws = creatures_test::Draws().pick(1, 2).pick(0, 2).pick(0, 2).pick(1, 2).stream();
    grid.Pass(draws);
    // (0,0)=1 (0,1)=0 (1,0)=0 (1,1)=1, row-major.
    EXPECT_EQ(grid.cells(), (std::vector<uint8_t>{1, 0, 0, 1}));
    uint32_t pixels[4];
    grid.Paint(pixels, 5, 6);
    // A cell of 1 is painted with the second colour (6) and a cell of 0 with the first (5).
    EXPECT_EQ(pixels[0], 6u);
    EXPECT_EQ(pixels[1], 5u);
    // Nothing left in the stream means the pass took exactly four draws, one per cell of the 2 by
    // 2 grid.
    EXPECT_EQ(draws.remaining(), 0u);
}

} // namespace
