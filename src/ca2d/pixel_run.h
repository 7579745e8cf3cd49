#pragma once

// The pixel automaton: Conway's rule on the pixels of a 781 x 481 picture,
// columns 3 to 777 and rows 3 to 477. Each pixel is desolate (0), full (1,
// live), growing (2: dead with two live neighbours) or overpopulated (4). The
// rule runs on a grid of states; every processed pixel is painted once per
// generation. A column (row) is processed while an activity mark lies within
// two before or one after it; marks are set where a pixel is live at the start
// or takes a non-zero state, and never cleared, so the processed area grows
// from the first live pixels outwards.

#include "ca2d/automaton_run.h"

#include <array>

namespace ca2d {

class PixelRun final : public AutomatonRun {
public:
    static constexpr int Width = 781;
    static constexpr int Height = 481;
    static constexpr int FirstCell = 3;
    static constexpr int LastColumn = 777;
    static constexpr int LastRow = 477;

    PixelRun(const MemberSpec& spec, const RunSettings& settings, platform::Random& random);

    // A bitmap file: copied onto a desolate field at (0, 0), whatever its size.
    std::string SeedFromFile(const std::string& path) override;
    // A 156 x 96 field of full pixels, each with probability one half, at
    // (351, 216) on a desolate field.
    void SeedRandom() override;
    // The first scan: full or white pixels become live, every other one desolate.
    void Prepare() override;
    void Step() override;
    bool StopRuleFires() override;

    int64_t Generation() const override { return generation_; }
    int64_t Hamming() const override { return 0; }
    int64_t LiveCount() const override { return live_count_; }
    void SetEdgeMode(EdgeMode) override {}

    // The picture the run starts from, replacing the seeded one (a picture
    // loaded by the window through the platform's own picture support).
    void SeedFromPicture(const Picture& loaded);

private:
    void DrawFrame();
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * Width + x; }

    std::vector<uint8_t> live_[2]; // 1 where a pixel is live, row by row; one per generation
    int current_ = 0;
    std::array<uint8_t, Width> columnMarks_{};
    std::array<uint8_t, Height> rowMarks_{};
    std::vector<uint8_t> states_;     // one row of new states
    std::vector<uint8_t> columnSums_; // one row of sums of three down each column
    std::array<uint32_t, 5> stateWords_{};
    int64_t generation_ = 0;
    int64_t live_count_ = 0;
    platform::RepeatedPairStop stopRule_;
};

} // namespace ca2d
