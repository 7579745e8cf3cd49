/*
 * Checks ca3d::GatherVisible, which collects the displayable cells of a box in a cubic byte array,
 * against loops written the plain way, and checks CountBornAndDied against a cell-by-cell count.
 * PlainPass scans with i outermost and k innermost, numbers each cell that shows under the scheme
 * and emits only those numbered below the limit. PlainCulledPass then drops the cells whose six
 * faces are covered, and Same compares every field exactly. The universes come from seeded
 * generators, so each run sees the same cells, and the tests sweep boxes, schemes and limits,
 * including 0, 1 and INT64_MAX.
 */
#include "ca3d/cell_changes.h"
#include "ca3d/gather.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using ca3d::ColourScheme;
using ca3d::GatherColours;
using ca3d::SliceBounds;
using ca3d::VisibleCell;

// Three distinct colours, so a cell given the wrong one of the scheme's choices fails Same.
const GatherColours Colours{0x0000FF, 0x00FF00, 0xFF0000};

// The display pass written the plain way: every cell of the box, one by one.
std::vector<VisibleCell> PlainPass(const std::vector<uint8_t>& cells, const std::vector<uint8_t>& marks, int s,
                                   const SliceBounds& b, ColourScheme scheme, int64_t limit)
{
    std::vector<VisibleCell> out;
    // n numbers the counted cells from 1 in scan order and keeps growing past the limit, so only
    // cells numbered 1 to limit - 1 are pushed.
    int64_t n = 0;
    for (int i = b.Min[0]; i <= b.Max[0]; ++i)
        for (int j = b.Min[1]; j <= b.Max[1]; ++j)
            for (int k = b.Min[2]; k <= b.Max[2]; ++k) {
                // Flat index with i outermost: for s = 37, cell (1, 2, 3) is at (37 + 2) * 37 + 3
                // = 1446.
                const std::size_t at = (std::size_t(i) * s + std::size_t(j)) * s + std::size_t(k);
                const uint8_t mark = marks[at];
                // Only the byte 1 counts under TwoTone and ColorRgb; loaded bytes such as 2 do
                // not.
                bool counts = cells[at] == 1;
                // ColorAll ignores the cell byte and counts only marks 2, 3 and 4, so a mark of 0
                // or 123 never shows.
                if (scheme == ColourScheme::ColorAll)
                    counts = mark == 2 || mark == 3 || mark == 4;
                if (!counts)
                    continue;
                ++n;
                // A limit of 0 or 1 pushes nothing and a limit of 2 pushes one cell, because the
                // cell numbered limit is already over it.
                if (n >= limit)
                    continue;
                uint32_t colour = Colours.Full;
                if (scheme == ColourScheme::ColorRgb)
                    colour = uint32_t(k * 255 / s) | uint32_t(j * 255 / s) << 8 | uint32_t(i * 255 / s) << 16;
                if (scheme == ColourScheme::ColorAll)
                    colour = mark == 2 ? Colours.Growing : mark == 3 ? Colours.Full : Colours.Overpopulated;
                // X, Y and Z carry k, j and i as floats, while I, J and K keep the integer indices
                // in their own order.
                out.push_back({float(k), float(j), float(i), colour, i, j, k});
            }
    return out;
}

bool Same(const std::vector<VisibleCell>& a, const std::vector<VisibleCell>& b)
{
    if (a.size() != b.size())
        return false;
    // Floats are compared exactly, since both sides convert the same integer indices.
    for (std::size_t n = 0; n < a.size(); ++n)
        if (a[n].X != b[n].X || a[n].Y != b[n].Y || a[n].Z != b[n].Z || a[n].Colour != b[n].Colour ||
            a[n].I != b[n].I || a[n].J != b[n].J || a[n].K != b[n].K)
            return false;
    return true;
}

TEST(GatherVisible, MatchesThePlainPassForEverySchemeBoxAndLimit)
{
    const int s = 37; // rows longer than one 16-byte block and not a multiple of it
    // A fixed seed gives the same universe on every run, so a failure reproduces.
    std::mt19937 draw(5);
    std::vector<uint8_t> cells(std::size_t(s) * s * s), marks(cells.size());
    for (std::size_t n = 0; n < cells.size(); ++n) {
        // About one cell in seven is 1; of the rest, about one in fifty is the loaded byte 2,
        // which must never show under TwoTone or ColorRgb.
        cells[n] = draw() % 7 == 0 ? 1 : (draw() % 50 == 0 ? 2 : 0); // a few loaded bytes above 1
        const uint8_t markValues[] = {0, 2, 3, 4, 123};
        // Mark 123 lies outside 2..4, so ColorAll must skip it just as it skips 0.
        marks[n] = markValues[draw() % 5];
    }
    struct Box {
        const char* what;
        SliceBounds bounds;
    };
    // The narrow box covers only k = 17..19, so each row is three cells long; the odd box starts
    // away from the origin in i and k but not in j.
    const Box boxes[] = {
        {"whole", {{0, 0, 0}, {s - 1, s - 1, s - 1}}},
        {"narrow third", {{0, 0, 17}, {s - 1, s - 1, 19}}},
        {"one cell", {{4, 5, 6}, {4, 5, 6}}},
        {"odd box", {{3, 0, 1}, {30, 20, 35}}},
    };
    for (const Box& box : boxes)
        for (ColourScheme scheme : {ColourScheme::TwoTone, ColourScheme::ColorRgb, ColourScheme::ColorAll})
            for (int64_t limit : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{1000}, int64_t{1000000}}) {
                SCOPED_TRACE(std::string(box.what) + " scheme " + std::to_string(int(scheme)) + " limit " +
                             std::to_string(limit));
                std::vector<VisibleCell> out;
                const auto result =
                    ca3d::GatherVisible(cells.data(), marks.data(), s, box.bounds, scheme, Colours, limit, out);
                const auto plain = PlainPass(cells, marks, s, box.bounds, scheme, limit);
                EXPECT_TRUE(Same(out, plain));
                EXPECT_EQ(result.Shown, int64_t(plain.size()));
                // Shown never exceeds limit - 1, and a limit of 0 must give 0, not -1.
                EXPECT_LE(result.Shown, std::max<int64_t>(limit - 1, 0));
            }
}

// The cull written the plain way: number every counted cell of the box in
// scan order; a cell within the limit is hidden when each of its six face
// neighbours lies in the box, shows and is numbered below the limit.
std::vector<VisibleCell> PlainCulledPass(const std::vector<uint8_t>& cells, const std::vector<uint8_t>& marks, int s,
                                         const SliceBounds& b, ColourScheme scheme, int64_t limit, int64_t& counted)
{
    const auto at = [s](int i, int j, int k) { return (std::size_t(i) * s + std::size_t(j)) * s + std::size_t(k); };
    const auto shows = [&](std::size_t n) {
        // The same counting rule as PlainPass, so the numbering here matches its n.
        return scheme == ColourScheme::ColorAll ? (marks[n] == 2 || marks[n] == 3 || marks[n] == 4) : cells[n] == 1;
    };
    const auto inBox = [&](int i, int j, int k) {
        return i >= b.Min[0] && i <= b.Max[0] && j >= b.Min[1] && j <= b.Max[1] && k >= b.Min[2] && k <= b.Max[2];
    };
    // -1 stands for cells outside the box or not counted; counted cells get 1, 2, 3 and so on in
    // scan order.
    std::vector<int64_t> number(cells.size(), -1);
    counted = 0;
    for (int i = b.Min[0]; i <= b.Max[0]; ++i)
        for (int j = b.Min[1]; j <= b.Max[1]; ++j)
            for (int k = b.Min[2]; k <= b.Max[2]; ++k)
                if (shows(at(i, j, k)))
                    number[at(i, j, k)] = ++counted;
    const auto cube = [&](int i, int j, int k) {
        // A neighbour covers a face only if it lies in the box and was itself pushed, that is,
        // numbered below the limit. inBox is tested first so number is never indexed outside the
        // box, and every test box lies inside the cube.
        return inBox(i, j, k) && number[at(i, j, k)] > 0 && number[at(i, j, k)] < limit;
    };
    // Starts from exactly what the plain pass emits, then drops cells whose six faces are all
    // covered; a cell on the box surface always stays, since one of its neighbours is outside the
    // box.
    std::vector<VisibleCell> all = PlainPass(cells, marks, s, b, scheme, limit), out;
    for (const VisibleCell& c : all)
        if (!(cube(c.I - 1, c.J, c.K) && cube(c.I + 1, c.J, c.K) && cube(c.I, c.J - 1, c.K) &&
              cube(c.I, c.J + 1, c.K) && cube(c.I, c.J, c.K - 1) && cube(c.I, c.J, c.K + 1)))
            out.push_back(c);
    return out;
}

TEST(GatherVisible, HiddenCellCullMatchesThePlainLoop)
{
    struct Universe {
        const char* what;
        int s;
        int percentAlive; // of every cell; 100 is a solid universe
    };
    const Universe universes[] = {{"solid", 12, 100}, {"dense", 19, 85}, {"half", 17, 50}, {"sparse", 16, 10}};
    for (const Universe& u : universes) {
        const int s = u.s;
        std::mt19937 draw(7);
        std::vector<uint8_t> cells(std::size_t(s) * s * s), marks(cells.size());
        for (std::size_t n = 0; n < cells.size(); ++n) {
            cells[n] = int(draw() % 100) < u.percentAlive ? 1 : 0;
            // Live cells get marks 2 or 3 and dead ones 4 or 0, so ColorAll shows a different set
            // of cells than TwoTone.
            marks[n] = cells[n] ? (draw() % 4 ? 2 : 3) : (draw() % 3 ? 4 : 0);
        }
        const SliceBounds boxes[] = {
            {{0, 0, 0}, {s - 1, s - 1, s - 1}}, // the universe's own edges
            {{2, 3, 1}, {s - 3, s - 2, s - 4}}, // a slice inside
            {{0, 0, 5}, {s - 1, s - 1, 5}},     // one plane
            {{4, 4, 4}, {4, 4, 4}},             // one cell
        };
        for (const SliceBounds& box : boxes)
            for (ColourScheme scheme : {ColourScheme::TwoTone, ColourScheme::ColorRgb, ColourScheme::ColorAll})
                for (int64_t limit : {int64_t{0}, int64_t{1}, int64_t{50}, int64_t{700}, int64_t{1000000}, INT64_MAX}) {
                    SCOPED_TRACE(std::string(u.what) + " box " + std::to_string(box.Min[0]) + ".." +
                                 std::to_string(box.Max[2]) + " scheme " + std::to_string(int(scheme)) + " limit " +
                                 std::to_string(limit));
                    std::vector<VisibleCell> out;
                    const auto r =
                        ca3d::GatherVisible(cells.data(), marks.data(), s, box, scheme, Colours, limit, out, true);
                    int64_t counted = 0;
                    const auto plain = PlainCulledPass(cells, marks, s, box, scheme, limit, counted);
                    EXPECT_TRUE(Same(out, plain));
                    EXPECT_EQ(r.Counted, counted);
                    // Shown plus hidden covers every pushed cell: with 1728 counted cells in the
                    // solid 12 universe and a limit of 700, that is 699.
                    EXPECT_EQ(r.Shown + r.Hidden, std::min<int64_t>(counted, std::max<int64_t>(limit - 1, 0)));
                }
    }
}

TEST(GatherVisible, ASolidBlockKeepsOnlyItsSurface)
{
    const int s = 10;
    std::vector<uint8_t> cells(std::size_t(s) * s * s, 1), marks(cells.size(), 123);
    std::vector<VisibleCell> out;
    const SliceBounds all{{0, 0, 0}, {s - 1, s - 1, s - 1}};
    const auto r =
        ca3d::GatherVisible(cells.data(), marks.data(), s, all, ColourScheme::TwoTone, Colours, INT64_MAX, out, true);
    // Only the 8 x 8 x 8 inner cells have all six neighbours shown; the 1000 - 512 = 488 outer
    // cells each keep a face on the box edge.
    EXPECT_EQ(r.Shown, 1000 - 8 * 8 * 8);
    EXPECT_EQ(r.Hidden, 8 * 8 * 8);
    EXPECT_EQ(r.Counted, 1000);
}

TEST(GatherVisible, LimitOfAThousandShowsNineHundredNinetyNine)
{
    const int s = 50;
    std::vector<uint8_t> cells(std::size_t(s) * s * s, 1), marks(cells.size(), 123);
    std::vector<VisibleCell> out;
    const SliceBounds all{{0, 0, 0}, {s - 1, s - 1, s - 1}};
    // 125000 live cells against a limit of 1000: counted cell 1000 is the first one left out.
    const auto r = ca3d::GatherVisible(cells.data(), marks.data(), s, all, ColourScheme::TwoTone, Colours, 1000, out);
    EXPECT_EQ(r.Shown, 999);
    EXPECT_TRUE(r.LimitReached);
    // First index outermost: the first cubes fill the first row along the third index.
    EXPECT_EQ(out[0].Z, 0);
    EXPECT_EQ(out[1].X, 1);
}

TEST(GatherVisible, ColorAllSpendsTheLimitOnlyOnCellsThatShow)
{
    // A universe whose every cell is unevaluated or quiet, bar one born cell
    // at the far corner: it still shows under a limit of 2.
    const int s = 10;
    std::vector<uint8_t> cells(std::size_t(s) * s * s, 0), marks(cells.size(), 123);
    // Even indices get mark 0 and odd ones keep 123. Neither shows under ColorAll, and since every
    // cell byte is 0, TwoTone would show nothing either.
    for (std::size_t n = 0; n < marks.size(); n += 2)
        marks[n] = 0;
    // The last index is (9, 9, 9), which is numbered 1 under ColorAll, so a limit of 2 still shows
    // it.
    marks.back() = 3;
    std::vector<VisibleCell> out;
    const SliceBounds all{{0, 0, 0}, {s - 1, s - 1, s - 1}};
    const auto r = ca3d::GatherVisible(cells.data(), marks.data(), s, all, ColourScheme::ColorAll, Colours, 2, out);
    ASSERT_EQ(r.Shown, 1);
    EXPECT_EQ(out[0].Colour, Colours.Full);
    EXPECT_EQ(out[0].I, s - 1);
}

TEST(GatherVisible, BoundsOutsideTheCubeAreClippedAndAnEmptyBoxShowsNothing)
{
    const int s = 10;
    std::vector<uint8_t> cells(std::size_t(s) * s * s, 1), marks(cells.size(), 3);
    // Earlier contents of out must not survive: after the first call fills it, the empty box below
    // must leave it empty.
    std::vector<VisibleCell> out{{1, 2, 3, 4, 5, 6, 7}};
    // Bounds from -5 to 99 clip to 0..9, so all 1000 live cells show.
    auto r = ca3d::GatherVisible(cells.data(), marks.data(), s, {{-5, -5, -5}, {99, 99, 99}}, ColourScheme::TwoTone,
                                 Colours, 100000, out);
    EXPECT_EQ(r.Shown, 1000);
    // Min[0] = 5 lies above Max[0] = 4, which gives an empty box.
    r = ca3d::GatherVisible(cells.data(), marks.data(), s, {{5, 0, 0}, {4, 9, 9}}, ColourScheme::TwoTone, Colours,
                            100000, out);
    EXPECT_EQ(r.Shown, 0);
    EXPECT_TRUE(out.empty());
}

} // namespace

namespace {

// A count the caller knows (the universe's live cells) ends the counting at
// the limit, or the visit at the last live cell below it: the same cubes, and
// the same N whenever the limit is reached (an empty universe included).
TEST(GatherVisible, AKnownCountGivesTheSameCubesAndCount)
{
    const int s = 40;
    std::mt19937 draw(9);
    // Density 0 gives live = 0, so the limits live - 1 and live become -1 and 0.
    for (int density : {0, 3, 50}) {
        std::vector<uint8_t> cells(std::size_t(s) * s * s), marks(cells.size(), 0);
        int64_t live = 0;
        for (uint8_t& cell : cells) {
            cell = int(draw() % 100) < density ? 1 : 0;
            live += cell;
        }
        const SliceBounds whole{{0, 0, 0}, {s - 1, s - 1, s - 1}};
        for (bool cull : {false, true})
            for (int64_t limit : {int64_t{0}, int64_t{1}, int64_t{1000}, live - 1, live, live + 1, int64_t{10000000}}) {
                SCOPED_TRACE("density " + std::to_string(density) + " limit " + std::to_string(limit) +
                             (cull ? " culled" : ""));
                std::vector<VisibleCell> counted, known;
                const auto a = ca3d::GatherVisible(cells.data(), marks.data(), s, whole, ColourScheme::TwoTone, Colours,
                                                   limit, counted, cull);
                const auto b = ca3d::GatherVisible(cells.data(), marks.data(), s, whole, ColourScheme::TwoTone, Colours,
                                                   limit, known, cull, live);
                EXPECT_TRUE(Same(counted, known));
                EXPECT_EQ(a.LimitReached, b.LimitReached);
                EXPECT_EQ(a.Hidden, b.Hidden);
                EXPECT_EQ(a.Counted, b.Counted);
                // Once the limit is reached, both passes report the full live count as Counted,
                // not just the cells up to the limit.
                if (a.LimitReached) {
                    EXPECT_EQ(b.Counted, live);
                }
            }
    }
}

} // namespace

namespace {

// Sixteen cells at a time against one at a time: lengths around the block
// and the 255-round counters, loaded bytes above 1, all born and all died.
TEST(CountBornAndDied, MatchesTheCellByCellCount)
{
    std::mt19937 draw(21);
    // Lengths 15, 16 and 17 sit around one 16-byte block, 4080 = 255 * 16 and 4096 sit around the
    // 255-round counters, and 100003 leaves a tail.
    for (std::size_t count : {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{17}, std::size_t{4080},
                              std::size_t{4096}, std::size_t{100003}}) {
        // Fill 0 is random, fill 1 makes every cell born and fill 2 makes every cell die.
        for (int fill = 0; fill < 3; ++fill) {
            std::vector<uint8_t> now(count), before(count);
            for (std::size_t i = 0; i < count; ++i) {
                now[i] = fill == 0 ? uint8_t(draw() % 3) : uint8_t(fill == 1);
                // About a quarter of the before bytes are 200, which counts as not alive: only the
                // byte 1 is alive on either side.
                before[i] = fill == 0 ? uint8_t(draw() % 4 == 0 ? 200 : draw() % 2) : uint8_t(fill == 2);
            }
            int64_t born = 0, died = 0;
            for (std::size_t i = 0; i < count; ++i) {
                // A cell is born only when it is 1 now and was not 1 before, so 2 -> 1 counts as
                // born and 1 -> 2 counts as died.
                born += now[i] == 1 && before[i] != 1;
                died += before[i] == 1 && now[i] != 1;
            }
            const ca3d::BornDied got = ca3d::CountBornAndDied(now.data(), before.data(), count);
            EXPECT_EQ(got.Born, born) << count << " fill " << fill;
            EXPECT_EQ(got.Died, died) << count << " fill " << fill;
        }
    }
}

} // namespace
