/*
 * Runs the pixel automaton on a 781 x 481 picture. Seeding fills the picture, Prepare turns it
 * into live and desolate pixels and builds the first live grid, and each Step computes one
 * generation from the current buffer into the other while painting states straight into the
 * picture's words. Activity marks per column and row, set in Prepare and widened by Step, decide
 * which pixels each Step processes. Prepare must run after seeding and before the first Step,
 * since it fills both live buffers and resets the generation count and the stop rule.
 */
#include "ca2d/pixel_run.h"

#include "ca2d/text_pattern.h"
#include "platform/file_read.h"

#include <algorithm>

namespace ca2d {

PixelRun::PixelRun(const MemberSpec& spec, const RunSettings& settings, platform::Random& random)
    : AutomatonRun(spec, settings, random)
{
    // The frame is drawn in the overpopulated colour around a white picture; both live buffers
    // hold one byte per pixel.
    picture_.Reset(Width, Height, White);
    DrawFrame();
    for (auto& buffer : live_)
        buffer.assign(static_cast<std::size_t>(Width) * Height, 0);
    states_.assign(Width, 0);
    columnSums_.assign(Width, 0);
    const auto& c = settings_.colours;
    // stateWords_ is indexed by state: 0 desolate, 1 full, 2 growing, 4 overpopulated; Step never
    // picks entry 3.
    stateWords_ = {PixelWord(c.Desolate), PixelWord(c.Full), PixelWord(c.Growing), PixelWord(c.Desolate),
                   PixelWord(c.Overpopulated)};
}

void PixelRun::DrawFrame()
{
    const platform::Colour frame = settings_.colours.Overpopulated;
    picture_.FillRect(0, 0, 0, Height - 1, frame);
    picture_.FillRect(Width - 1, 0, Width - 1, Height - 1, frame);
    picture_.FillRect(0, 0, Width - 1, 0, frame);
    picture_.FillRect(0, Height - 1, Width - 1, Height - 1, frame);
}

std::string PixelRun::SeedFromFile(const std::string& path)
{
    if (TextPatternFormatOf(path)) {
        // A community pattern, centred, one pixel a cell.
        const TextPattern text = ReadTextPattern(path);
        if (!text.Ok())
            return text.Error.empty() ? platform::describeReadProblem(text.Problem) : text.Error;
        std::vector<uint8_t> cells;
        // A non-empty string from the placement is the reason it was refused and is passed back.
        if (std::string refused = PlaceTextPattern(text, Picture781x481, cells); !refused.empty())
            return refused;
        picture_.Fill(settings_.colours.Desolate);
        // The placed cells are read column by column, at index x * Height + y, and any non-zero
        // cell is painted full.
        for (int x = 0; x < Width; ++x)
            for (int y = 0; y < Height; ++y)
                if (cells[static_cast<std::size_t>(x) * Height + y] != 0)
                    picture_.Set(x, y, settings_.colours.Full);
        DrawFrame();
        return {};
    }
    std::string problem;
    // Bitmaps are clipped to the run's picture size while decoding.
    const auto loaded = LoadBmpFile(path, &problem, Width, Height);
    if (!loaded)
        return problem;
    SeedFromPicture(*loaded);
    return {};
}

void PixelRun::SeedFromPicture(const Picture& loaded)
{
    picture_.Fill(settings_.colours.Desolate);
    picture_.CopyFrom(loaded);
    DrawFrame();
}

void PixelRun::SeedRandom()
{
    random_.reseedFromClock();
    // Only the inside of the frame is cleared, after a reseed from the clock.
    picture_.FillRect(1, 1, Width - 2, Height - 2, settings_.colours.Desolate);
    for (int x = 0; x < 156; ++x)
        for (int y = 0; y < 96; ++y)
            if (random_.next(2) == 1)
                picture_.Set(351 + x, 216 + y, settings_.colours.Full);
    DrawFrame();
}

void PixelRun::Prepare()
{
    ClearPending();
    const auto& c = settings_.colours;
    const platform::Colour full = RgbOf(c.Full);
    columnMarks_.fill(0);
    rowMarks_.fill(0);
    // Each field pixel becomes full when its colour is the full colour or white, and desolate
    // otherwise; a live pixel marks its column and row.
    for (int x = FirstCell; x <= LastColumn; ++x) {
        platform::Colour used = c.Desolate;
        for (int y = FirstCell; y <= LastRow; ++y) {
            const platform::Colour rgb = RgbOf(picture_.At(x, y));
            const bool live = rgb == full || rgb == White;
            used = live ? c.Full : c.Desolate;
            picture_.Set(x, y, used);
            if (live) {
                columnMarks_[static_cast<std::size_t>(x)] = 1;
                rowMarks_[static_cast<std::size_t>(y)] = 1;
            }
        }
        // The bottom-row pixel of each column is repainted with the colour of that column's last
        // field pixel, wiping progress painted there by Step.
        picture_.Set(x, Height - 2, used);
    }
    // Every pixel a processed pixel can see: the scanned field, and around it
    // the pixels that keep the colours they started with.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            live_[0][Index(x, y)] = RgbOf(picture_.At(x, y)) == full ? 1 : 0;
    // Both buffers start equal. Marks are never cleared, so a pixel Step has not yet processed was
    // never processed, and both buffers still hold its starting value.
    live_[1] = live_[0];
    current_ = 0;
    generation_ = 0;
    live_count_ = 0;
    stopRule_.Reset();
}

void PixelRun::Step()
{
    ClearPending();
    ++generation_;

    // The processed columns and rows, from the marks at the start of the generation.
    std::array<uint8_t, Width> columns{};
    std::array<uint8_t, Height> rows{};
    // A column is processed when a mark lies at most two before or one after it. Only marks set
    // before this generation count.
    for (int x = FirstCell; x <= LastColumn; ++x)
        columns[static_cast<std::size_t>(x)] =
            columnMarks_[x - 2] | columnMarks_[x - 1] | columnMarks_[x] | columnMarks_[x + 1];
    for (int y = FirstCell; y <= LastRow; ++y)
        rows[static_cast<std::size_t>(y)] = rowMarks_[y - 2] | rowMarks_[y - 1] | rowMarks_[y] | rowMarks_[y + 1];
    // Runs of consecutive processed columns.
    std::vector<std::pair<int, int>> spans;
    for (int x = FirstCell; x <= LastColumn; ++x) {
        if (!columns[static_cast<std::size_t>(x)])
            continue;
        if (!spans.empty() && spans.back().second == x - 1)
            spans.back().second = x;
        else
            spans.emplace_back(x, x);
    }

    const uint8_t* cur = live_[current_].data();
    uint8_t* next = live_[1 - current_].data();
    uint32_t* words = picture_.Data();
    std::array<uint8_t, Width> columnAny{};
    const uint32_t fullWord = stateWords_[1];
    int32_t live = 0;
    uint8_t* st = states_.data();
    uint8_t* columnSums = columnSums_.data();
    // The rows above and below are read from the current buffer, so every new state depends only
    // on the previous generation.
    for (int y = FirstCell; y <= LastRow; ++y) {
        if (!rows[static_cast<std::size_t>(y)] || spans.empty())
            continue;
        const uint8_t* __restrict up = cur + Index(0, y - 1);
        const uint8_t* __restrict mid = cur + Index(0, y);
        const uint8_t* __restrict down = cur + Index(0, y + 1);
        uint8_t* __restrict out = next + Index(0, y);
        uint32_t* __restrict row = words + Index(0, y);
        uint8_t rowAny = 0;
        for (const auto& span : spans) {
            // Copies, not references: a store through a byte pointer could
            // otherwise change them, and every loop would reload them.
            const int x0 = span.first;
            const int x1 = span.second;
            // Sums of three down each column, then of three across: written
            // on bytes without branches, so the compiler turns them into
            // vector instructions.
            for (int x = x0 - 1; x <= x1 + 1; ++x)
                columnSums[x] = static_cast<uint8_t>(up[x] + mid[x] + down[x]);
            for (int x = x0; x <= x1; ++x) {
                // The neighbour count n is the 3 x 3 sum minus the pixel itself, so at most 8.
                // Example: a live pixel with two live neighbours gives s = 1 and stays live; a
                // dead one gives s = 2, is painted growing, and stays dead.
                const uint8_t n = static_cast<uint8_t>(columnSums[x - 1] + columnSums[x] + columnSums[x + 1] - mid[x]);
                const uint8_t self = mid[x];
                const uint8_t two = n == 2;
                // 0 for n <= 1; n = 2: 1 when live, 2 when not; 1 for n = 3; 4 for n >= 4.
                const uint8_t s =
                    static_cast<uint8_t>((n == 3) | (two & self) | ((two & (self ^ 1)) << 1) | ((n >= 4) << 2));
                st[x] = s;
                // Only state 1 is live in the next generation; growing and overpopulated pixels
                // are dead.
                out[x] = s == 1;
            }
            uint8_t spanAny = 0;
            for (int x = x0; x <= x1; ++x) {
                const uint8_t s = st[x];
                const uint8_t any = s != 0;
                // The count covers every non-zero state, growing and overpopulated included, not
                // only live pixels.
                live += any;
                spanAny |= any;
                columnAny[static_cast<std::size_t>(x)] |= any;
                row[x] = stateWords_[s];
            }
            rowAny |= spanAny;
        }
        // Row marks grow during the loop, but this generation's rows were fixed at its start, so
        // it is unaffected.
        rowMarks_[static_cast<std::size_t>(y)] |= rowAny;
        words[Index(1, y)] = fullWord; // progress in the left column
    }
    for (int x = FirstCell; x <= LastColumn; ++x) {
        columnMarks_[static_cast<std::size_t>(x)] |= columnAny[static_cast<std::size_t>(x)];
        if (columns[static_cast<std::size_t>(x)])
            words[Index(x, Height - 2)] = fullWord; // progress in the bottom row
    }
    // The buffer just written becomes the current one for the next Step.
    current_ = 1 - current_;
    live_count_ = live;
}

// The non-zero-state count is recorded with 0 as the first value, matching the Hamming value of 0
// this run reports.
bool PixelRun::StopRuleFires() { return stopRule_.Record(0, live_count_); }

} // namespace ca2d
