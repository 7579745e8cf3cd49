#include "ca2d/automaton_run.h"
#include "ca2d/members.h"
#include "ca2d/picture.h"
#include "run_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ca2d;
using namespace ca2d_test;

namespace {

using Rects = std::vector<PictureRect>;

std::string Describe(const Rects& rects)
{
    std::string text;
    for (const PictureRect& r : rects)
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
                std::to_string(r.bottom) + ") ";
    return text;
}

// Copies the rectangles of `from` onto `to`: what a display that redraws only
// those parts leaves on the screen.
void CopyRects(const Picture& from, Picture& to, const Rects& rects)
{
    for (const PictureRect& r : rects)
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                to.SetWord(x, y, from.Word(x, y));
}

bool SamePixels(const Picture& a, const Picture& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Word(x, y) != b.Word(x, y))
                return false;
    return true;
}

// Inside the picture, top to bottom, in bands of their own (no two share a row).
void ExpectWellFormed(const Rects& rects, const Picture& picture)
{
    int below = 0;
    for (const PictureRect& r : rects) {
        EXPECT_LE(r.left, r.right) << Describe(rects);
        EXPECT_LE(r.top, r.bottom) << Describe(rects);
        EXPECT_GE(r.left, 0) << Describe(rects);
        EXPECT_GE(r.top, below) << Describe(rects);
        EXPECT_LT(r.right, picture.Width()) << Describe(rects);
        EXPECT_LT(r.bottom, picture.Height()) << Describe(rects);
        below = r.bottom + 1;
    }
}

int64_t AreaOf(const Rects& rects)
{
    int64_t area = 0;
    for (const PictureRect& r : rects)
        area += int64_t{r.right - r.left + 1} * (r.bottom - r.top + 1);
    return area;
}

} // namespace

TEST(PaintedArea, BandsMergeWhereTheirSpansMeetAndTheMarksAreForgottenOnceTaken)
{
    struct Mark {
        int left, top, right, bottom;
    };
    struct Case {
        const char* name;
        std::vector<Mark> marks;
        Rects want;
    };
    // A 51 x 41 picture in bands of 5 rows (rows 0-4, 5-9, ..., 40).
    const std::vector<Case> cases{
        {"nothing painted", {}, {}},
        {"one cell", {{6, 6, 9, 9}}, {{6, 5, 9, 9}}},
        {"two cells of one band", {{6, 6, 9, 9}, {31, 6, 34, 9}}, {{6, 5, 34, 9}}},
        {"a column of three cells", {{6, 6, 9, 9}, {6, 11, 9, 14}, {6, 16, 9, 19}}, {{6, 5, 9, 19}}},
        {"neighbouring bands a cell apart", {{6, 6, 9, 9}, {11, 11, 14, 14}}, {{6, 5, 14, 14}}},
        {"bands far apart sideways", {{1, 1, 4, 4}, {41, 6, 44, 9}}, {{1, 0, 4, 4}, {41, 5, 44, 9}}},
        {"bands with an unpainted band between", {{6, 1, 9, 4}, {6, 11, 9, 14}}, {{6, 0, 9, 4}, {6, 10, 9, 14}}},
        {"a mark over several bands", {{20, 3, 22, 12}}, {{20, 0, 22, 14}}},
        {"clipped to the picture", {{-5, -5, 2, 2}, {48, 38, 60, 60}}, {{0, 0, 2, 4}, {48, 35, 50, 40}}},
        {"wholly outside", {{60, 0, 70, 10}, {0, -9, 10, -1}}, {}},
        {"the last band, one row high", {{0, 40, 50, 40}}, {{0, 40, 50, 40}}},
    };
    PaintedArea area;
    for (const Case& c : cases) {
        area.Reset(51, 41, 5);
        for (const Mark& m : c.marks)
            area.Add(m.left, m.top, m.right, m.bottom);
        EXPECT_EQ(Describe(area.Take()), Describe(c.want)) << c.name;
        EXPECT_TRUE(area.Take().empty()) << c.name << ": taken twice";
    }

    area.Reset(51, 41, 5);
    area.AddAll();
    EXPECT_EQ(Describe(area.Take()), Describe({{0, 0, 50, 40}}));
    area.Reset(0, 0, 5);
    area.AddAll();
    EXPECT_TRUE(area.Take().empty());
}

// A display that redraws only the parts painted since the last display shows
// what a display of the whole picture shows, for every member's way of
// painting (changed cells, every updated cell, all cells, pixels), every edge
// mode, slow motion's one cell at a time, and displays now and then.
TEST(PaintedArea, RedrawingOnlyThePaintedPartsShowsTheWholePicture)
{
    struct Case {
        Member member;
        EdgeMode mode;
        Cells cells; // empty: a random start
        int generations;
        int displayEvery;
        std::size_t paintAtOnce; // cells painted a call (0: all)
    };
    const Cells glider{{2, 1}, {3, 2}, {1, 3}, {2, 3}, {3, 3}};
    const Cells cornerGlider{{0, 0}, {1, 1}, {1, 2}, {0, 2}, {2, 2}};
    const std::vector<Case> cases{
        {Member::Gaia, EdgeMode::Torus, {}, 40, 1, 0},          {Member::Gaia, EdgeMode::Torus, cornerGlider, 30, 3, 0},
        {Member::GaiaM, EdgeMode::Walled, {}, 40, 2, 0},        {Member::GaiaM, EdgeMode::Open, glider, 60, 7, 1},
        {Member::GaiaS, EdgeMode::Torus, {}, 25, 5, 3},         {Member::GaiaP, EdgeMode::Torus, {}, 30, 4, 0},
        {Member::GaiaP, EdgeMode::None, glider, 30, 1, 0},      {Member::ColorGaia, EdgeMode::Torus, {}, 20, 2, 0},
        {Member::ColorGaiaM, EdgeMode::Walled, {}, 20, 3, 0},   {Member::FredkinOff, EdgeMode::Torus, glider, 20, 2, 0},
        {Member::InvasionOff, EdgeMode::Torus, {}, 15, 4, 0},   {Member::BrainOn, EdgeMode::Torus, {}, 20, 3, 0},
        {Member::SeedsOn, EdgeMode::Torus, glider, 10, 1, 0},   {Member::KinOn, EdgeMode::Open, {}, 12, 5, 0},
        {Member::ColorGaiaFullP, EdgeMode::Torus, {}, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SpecOf(c.member).name);
        platform::Random random(7);
        RunSettings settings;
        settings.mode = c.mode;
        auto run = MakeRun(c.member, settings, random);
        if (c.cells.empty())
            run->SeedRandom();
        else
            run->SeedFromBytes(GridBytes(SpecOf(c.member).shape, c.cells));
        run->Prepare();
        // The first display shows the whole picture.
        Picture shown = run->Image();
        run->TakePaintedArea();
        for (int g = 1; g <= c.generations; ++g) {
            run->Step();
            if (c.paintAtOnce == 0)
                run->PaintPending();
            while (run->PendingPaints() > 0)
                run->PaintPending(c.paintAtOnce);
            if (g % c.displayEvery != 0 && g != c.generations)
                continue;
            const Rects painted = run->TakePaintedArea();
            ExpectWellFormed(painted, run->Image());
            CopyRects(run->Image(), shown, painted);
            ASSERT_TRUE(SamePixels(shown, run->Image())) << "generation " << g << ": " << Describe(painted);
        }
    }
}

// Only the bands of cells that changed are redrawn: a blinker's three rows, a
// glider's few; the pixel automaton, which paints without saying where, gives
// its whole picture.
TEST(PaintedArea, OnlyTheBandsThatChangedAreRedrawn)
{
    platform::Random random(1);
    // A horizontal blinker at (20..22, 20) in the 78 x 48 grid of 5-pixel cells.
    auto run = PreparedRun(Member::GaiaM, EdgeMode::Torus, {{20, 20}, {21, 20}, {22, 20}}, random);
    run->TakePaintedArea();
    run->Step();
    EXPECT_TRUE(run->TakePaintedArea().empty()) << "nothing painted yet";
    run->PaintPending();
    // Born at (21, 19) and (21, 21), dead at (20, 20) and (22, 20): rows 19 to 21.
    EXPECT_EQ(Describe(run->TakePaintedArea()), Describe({{101, 95, 114, 109}}));

    // A glider in the 156 x 96 grid: a few bands, a sliver of the picture.
    auto glider =
        PreparedRun(Member::GaiaP, EdgeMode::Torus, {{50, 40}, {51, 41}, {49, 42}, {50, 42}, {51, 42}}, random);
    glider->TakePaintedArea();
    for (int g = 0; g < 8; ++g) {
        glider->Step();
        glider->PaintPending();
    }
    const Rects painted = glider->TakePaintedArea();
    ASSERT_FALSE(painted.empty());
    EXPECT_LT(AreaOf(painted), 781 * 481 / 100) << Describe(painted);

    auto pixels = MakeRun(Member::ColorGaiaFullP, RunSettings{}, random);
    pixels->SeedRandom();
    pixels->Prepare();
    pixels->Step();
    EXPECT_EQ(Describe(pixels->TakePaintedArea()), Describe({{0, 0, 780, 480}}));
}
