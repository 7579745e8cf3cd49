// The 2-D pattern files (.llf, .lmf, .lrf): read, placed into the larger grids
// and run for a few generations in every edge mode.

#include "ca2d/conway.h"
#include "ca2d/pattern_file.h"
#include "input_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the extension and the edge mode; the file is the rest.
    static constexpr const char* extensions[] = {".llf", ".lmf", ".lrf"};
    const std::string extension = extensions[data[0] % 3];
    const auto mode = static_cast<ca2d::EdgeMode>((data[0] / 3) % 4);
    const std::string path = fuzzing::WriteInput(data + 1, size - 1, "input" + extension);

    const auto shape = ca2d::FindShapeForExtension(extension);
    if (!shape)
        return 0;
    const ca2d::PatternRead read = ca2d::ReadPatternFile(path, *shape);
    if (!read.Ok())
        return 0;
    fuzzing::Check(read.Cells.size() == static_cast<std::size_t>(shape->CellCount()), "a read holds the shape's bytes");

    std::vector<uint8_t> placed;
    for (const ca2d::Placement& placement :
         {ca2d::Place78x48In156x96, ca2d::Place39x24In78x48, ca2d::Place39x24In156x96, ca2d::Place39x24InPicture,
          ca2d::Place78x48InPicture}) {
        if (placement.From == *shape)
            ca2d::PlacePattern(read.Cells, placed, placement);
    }

    ca2d::ConwayRun run(*shape);
    run.Mode = mode;
    run.SeedFromBytes(read.Cells);
    run.BuildFirstGeneration();
    for (int generation = 0; generation < 4; ++generation) {
        const ca2d::GridStep step = run.Step();
        const auto& now = run.Cells.Bytes();
        const auto& before = run.PrevCells.Bytes();
        std::size_t differing = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            fuzzing::Check(now[i] <= 1, "a generation's cells are 0 and 1");
            differing += now[i] != before[i];
        }
        fuzzing::Check(step.Changed.size() == differing, "the changed cells are exactly where the generations differ");
        if (run.CheckSettled())
            break;
    }
    return 0;
}
