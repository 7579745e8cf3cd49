// Text patterns (.rle, or .cells: the file name's extension picks the
// reader, and the build gives each program its own in VYRE_PATTERN_EXTENSION):
// read, checked against the limits, placed in
// a 2-D grid and run a few generations, written back as RLE and read again
// (the same cells), and laid in the middle plane of a small universe.

#include "ca2d/automaton_run.h"
#include "ca2d/text_pattern.h"
#include "ca3d/text_pattern_loader.h"
#include "ca3d/universe.h"
#include "input_file.h"
#include "platform/random.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = fuzzing::WriteInput(data, size, "input." VYRE_PATTERN_EXTENSION);
    const ca2d::TextPattern pattern = ca2d::ReadTextPattern(path);
    fuzzing::Check(pattern.Ok() || pattern.Cells.empty(), "a refused pattern holds no cells");
    fuzzing::Check(pattern.Cells.size() == static_cast<std::size_t>(pattern.Width) * pattern.Height,
                   "the cells cover the box");
    fuzzing::Check(pattern.Width <= ca2d::LargestTextPatternSide && pattern.Height <= ca2d::LargestTextPatternSide,
                   "the box is within the limit");
    if (!pattern.Ok())
        return 0;
    if (const auto rule = ca2d::ParseLifeRule(pattern.Rule)) {
        ca2d::MatchCa2dRule(*rule);
        fuzzing::Check(ca2d::ParseLifeRule(ca2d::FormatLifeRule(*rule)) == rule, "a rule reads back as written");
    }
    const ca2d::TextPattern back =
        ca2d::ParseRle(ca2d::RleText(pattern.Cells, pattern.Width, pattern.Height, "B3/S23"));
    fuzzing::Check(back.Ok() && back.Cells == pattern.Cells, "written RLE reads back the same cells");

    platform::Random random(1);
    std::vector<uint8_t> grid;
    if (ca2d::PlaceTextPattern(pattern, ca2d::Grid78x48, grid).empty()) {
        auto run = ca2d::MakeRun(ca2d::Member::GaiaM, ca2d::RunSettings{}, random);
        run->SeedFromBytes(grid);
        run->Prepare();
        for (int g = 0; g < 3; ++g)
            run->Step();
    }
    if (std::max(pattern.Width, pattern.Height) < 40) {
        std::string note;
        const ca3d::LifPattern lif = ca3d::FromTextPattern(pattern, note);
        ca3d::Universe3D universe(random);
        ca3d::PlaceLifPattern(universe, lif);
        fuzzing::Check(universe.MaxIndex() <= 49, "a small pattern needs a small universe");
    }
    return 0;
}
