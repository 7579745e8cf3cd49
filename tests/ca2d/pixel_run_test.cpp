/*
 * Tests the pixel automaton, where each pixel of the picture is a cell whose state is read from
 * its colour and painted back by neighbour class. FieldWith builds a desolate picture with chosen
 * full pixels, and RunFrom seeds a run from it and prepares it. ReferenceField recomputes Conway
 * plainly over the field pixels (3 to 777 by 3 to 477), so the run's activity-marked updating can
 * be compared with a full update after 40 generations. Other tests cover random starts, first-scan
 * colour rules, colours with a high byte, and seeding from bitmaps of another size.
 */
#include "ca2d/pixel_run.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>

using namespace ca2d;

namespace {

constexpr CellColours C = DefaultCellColours;
constexpr int W = PixelRun::Width, H = PixelRun::Height;

// A field picture: desolate everywhere, `live` pixels full.
Picture FieldWith(const std::vector<std::pair<int, int>>& live, const CellColours& colours = C)
{
    Picture picture(W, H, colours.Desolate);
    for (auto [x, y] : live)
        picture.Set(x, y, colours.Full);
    return picture;
}

std::unique_ptr<PixelRun> RunFrom(const Picture& picture, platform::Random& random, const CellColours& colours = C)
{
    RunSettings settings;
    settings.colours = colours;
    auto run = std::make_unique<PixelRun>(SpecOf(Member::ColorGaiaFullP), settings, random);
    run->SeedFromPicture(picture);
    run->Prepare();
    return run;
}

// Conway on every pixel of the field at once, for comparison: states 0, 1, 2, 4
// by the pixel automaton's rule, the pixels around the field fixed.
struct ReferenceField {
    // Both arrays are row by row (y × W + x), unlike the column-by-column pattern files.
    std::vector<uint8_t> live = std::vector<uint8_t>(static_cast<std::size_t>(W) * H, 0);
    std::vector<uint8_t> state = std::vector<uint8_t>(static_cast<std::size_t>(W) * H, 0);
    uint8_t& at(std::vector<uint8_t>& v, int x, int y) { return v[static_cast<std::size_t>(y) * W + x]; }
    void Step()
    {
        // Starting from a copy means every neighbour count reads the old generation, and pixels
        // outside the field keep their values.
        std::vector<uint8_t> next = live;
        for (int y = 3; y <= 477; ++y)
            for (int x = 3; x <= 777; ++x) {
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx || dy)
                            n += at(live, x + dx, y + dy);
                const bool self = at(live, x, y);
                // States by neighbour count n: 0 or 1 gives desolate 0, 2 keeps a live pixel at 1
                // and makes a dead one growing 2, 3 gives 1, and 4 or more gives overpopulated 4.
                const uint8_t s = n <= 1 ? 0 : n == 2 ? (self ? 1 : 2) : n == 3 ? 1 : 4;
                at(state, x, y) = s;
                // Only state 1 is live in the next generation, so growing and overpopulated pixels
                // are dead.
                at(next, x, y) = s == 1;
            }
        live = next;
    }
};

platform::Colour StateColour(uint8_t s)
{
    return s == 1 ? C.Full : s == 2 ? C.Growing : s == 4 ? C.Overpopulated : C.Desolate;
}

} // namespace

TEST(PixelRun, BarTurnsUprightAndCountsGrowingCells)
{
    platform::Random random(1);
    auto run = RunFrom(FieldWith({{399, 240}, {400, 240}, {401, 240}}), random);
    run->Step();
    // Each corner such as (399, 239) touches two bar pixels and becomes growing, so LiveCount
    // counts 3 full plus 4 growing.
    EXPECT_EQ(run->LiveCount(), 7); // three live, four growing corners
    EXPECT_EQ(run->Hamming(), 0);
    EXPECT_EQ(run->Image().At(400, 239), C.Full);
    EXPECT_EQ(run->Image().At(400, 241), C.Full);
    EXPECT_EQ(run->Image().At(399, 240), C.Desolate);
    EXPECT_EQ(run->Image().At(399, 239), C.Growing);
    EXPECT_EQ(run->ScoreboardLine(), "Pixel Vyre:  Hamming:0 Cells:7");
    // A blinker: the pair (0, 7) repeats, and the run settles at the third generation.
    EXPECT_FALSE(run->StopRuleFires());
    run->Step();
    EXPECT_FALSE(run->StopRuleFires());
    run->Step();
    EXPECT_TRUE(run->StopRuleFires());
}

TEST(PixelRun, ActivityMarksLoseNothingAgainstAFullUpdate)
{
    platform::Random random(9);
    auto run = std::make_unique<PixelRun>(SpecOf(Member::ColorGaiaFullP), RunSettings{}, random);
    run->SeedRandom();
    // Blinkers at the edges of the field, where the last columns and rows are processed.
    for (auto [x, y] :
         std::vector<std::pair<int, int>>{{775, 100}, {776, 100}, {777, 100}, {4, 476}, {4, 477}, {4, 475}})
        run->Image().Set(x, y, C.Full);
    ReferenceField reference;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            reference.at(reference.live, x, y) = run->Image().At(x, y) == C.Full;
    run->Prepare();
    for (int g = 1; g <= 40; ++g) {
        run->Step();
        reference.Step();
    }
    int mismatches = 0;
    int64_t live = 0;
    for (int y = 3; y <= 477; ++y)
        for (int x = 3; x <= 777; ++x) {
            const uint8_t s = reference.at(reference.state, x, y);
            live += s != 0;
            // Pixels never reached by the marks stay desolate from the first scan.
            mismatches += run->Image().At(x, y) != StateColour(s);
        }
    EXPECT_EQ(mismatches, 0);
    // LiveCount counts every pixel whose state is not 0, including growing and overpopulated ones.
    EXPECT_EQ(run->LiveCount(), live);
}

TEST(PixelRun, RandomStartLaysItsFieldOnADesolateBackground)
{
    platform::Random random(4);
    auto run = std::make_unique<PixelRun>(SpecOf(Member::ColorGaiaFullP), RunSettings{}, random);
    run->SeedRandom();
    run->Prepare();
    int liveInside = 0, liveOutside = 0;
    for (int y = 3; y <= 477; ++y)
        for (int x = 3; x <= 777; ++x) {
            // The random field is the 156 x 96 block at (351, 216).
            const bool inField = x >= 351 && x < 351 + 156 && y >= 216 && y < 216 + 96;
            (inField ? liveInside : liveOutside) += run->Image().At(x, y) == C.Full;
        }
    EXPECT_EQ(liveOutside, 0);
    // Between a third and two thirds of the 14976 field pixels start live.
    EXPECT_GT(liveInside, 156 * 96 / 3);
    EXPECT_LT(liveInside, 156 * 96 * 2 / 3);
    // The frame in the overpopulated colour.
    EXPECT_EQ(run->Image().At(0, 0), C.Overpopulated);
    EXPECT_EQ(run->Image().At(780, 480), C.Overpopulated);
}

TEST(PixelRun, FirstScanTakesWhiteAndFullAsLive)
{
    platform::Random random(1);
    Picture picture = FieldWith({});
    // White and the full colour both read as live, while any other colour reads as desolate.
    picture.Set(100, 100, White);
    picture.Set(101, 100, C.Full);
    picture.Set(102, 100, 0x123456);
    auto run = RunFrom(picture, random);
    EXPECT_EQ(run->Image().At(100, 100), C.Full);
    EXPECT_EQ(run->Image().At(101, 100), C.Full);
    EXPECT_EQ(run->Image().At(102, 100), C.Desolate);
}

TEST(PixelRun, ColoursWithAHighByteStillWork)
{
    // A stored full colour with a high byte: pixels compare on their low 24 bits.
    CellColours colours = C;
    colours.Full = 0x7F008000;
    platform::Random random(1);
    auto run = RunFrom(FieldWith({{399, 240}, {400, 240}, {401, 240}}, colours), random, colours);
    run->Step();
    EXPECT_EQ(run->LiveCount(), 7);
    // The image holds only the low 24 bits of the full colour.
    EXPECT_EQ(run->Image().At(400, 239), RgbOf(colours.Full));
}

class PixelFiles : public testing_support::TempFolderTest {};

TEST_F(PixelFiles, ABitmapOfAnotherSizeIsCopiedAtTheCorner)
{
    Picture small(20, 10, White);
    const std::string path = (dir / "small.bmp").string();
    ASSERT_TRUE(SavePicture(path, small));
    platform::Random random(1);
    PixelRun run(SpecOf(Member::ColorGaiaFullP), RunSettings{}, random);
    ASSERT_EQ(run.SeedFromFile(path), "");
    run.Prepare();
    // The 20 x 10 picture covers the top-left corner: (10, 5) lies inside it, (30, 5) outside, and
    // (0, 5) is on the overpopulated frame.
    EXPECT_EQ(run.Image().At(10, 5), C.Full);     // white: live
    EXPECT_EQ(run.Image().At(30, 5), C.Desolate); // outside the small picture
    EXPECT_EQ(run.Image().At(0, 5), C.Overpopulated);

    const std::string junk = write("junk.bmp", {'B', 'M', 1, 2, 3});
    // A bitmap header followed by too few bytes is refused with the problem text.
    EXPECT_EQ(run.SeedFromFile(junk), "not a bitmap picture this program can read");
}
