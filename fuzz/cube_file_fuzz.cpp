// The 3-D cube files (.l01, .l02, .l05) and a 2-D grid file laid in the
// middle plane (.llf), loaded into a small universe and run one generation
// under each rule. The larger kinds differ only in the universe they need.

#include "ca3d/cube_file.h"
#include "ca3d/grid_placement.h"
#include "ca3d/rule_table.h"
#include "ca3d/universe.h"
#include "input_file.h"
#include "platform/random.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Byte 0: the file kind and the edge rule; byte 1: the rule table's
    // retain and create counts (count n is set when bit n % 8 is); the file is the rest.
    const int kind = data[0] % 4;
    platform::Random random(1);
    ca3d::Universe3D universe(random);
    universe.Edges = (data[0] / 4) % 2 ? ca3d::EdgeRule::WrapAround : ca3d::EdgeRule::FallOff;
    ca3d::RuleTable table(27);
    for (int count = 0; count < 27; ++count) {
        table.SetRetain(count, (data[1] >> (count % 8)) & 1);
        table.SetCreate(count, (data[1] >> ((count + 3) % 8)) & 1);
    }

    const char* extension = kind < 3 ? ca3d::CubeKinds[kind].Extension : ca3d::GridKinds[0].Extension;
    const std::string path = fuzzing::WriteInput(data + 2, size - 2, std::string("input") + extension);
    const ca3d::LoadResult result = kind < 3 ? ca3d::LoadCubeFile(universe, path, ca3d::CubeKinds[kind])
                                             : ca3d::LoadGridFile(universe, path, ca3d::GridKinds[0]);
    if (result.StartRun && universe.MaxIndex() <= 49) {
        universe.StepConway();
        universe.StepRules(table, true);
    }
    return 0;
}
