// Life 1.05 text patterns (.lif): read, described for the browser, their rule
// lines applied, and small patterns laid into the universe and run one
// generation.

#include "ca3d/lif_reader.h"
#include "ca3d/rule_table.h"
#include "ca3d/universe.h"
#include "input_file.h"
#include "platform/random.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = fuzzing::WriteInput(data, size, "input.lif");
    fuzzing::IgnoredDataErrors errors;
    ca3d::LifPattern pattern;
    const bool read = ca3d::ReadLifFile(path, pattern, errors);
    // A reading that ended in an error leaves the extent as far as it got.
    fuzzing::Check(!read ||
                       (pattern.Width == pattern.MaxX - pattern.MinX && pattern.Height == pattern.MaxY - pattern.MinY),
                   "the extent matches the bounds");
    fuzzing::Check(pattern.Grid.empty() ||
                       pattern.Grid.size() == static_cast<std::size_t>((pattern.Width + 1) * (pattern.Height + 1)),
                   "a held grid covers the extent");
    fuzzing::Check(!pattern.TooLarge || pattern.Grid.empty(), "a pattern too large holds no cells");
    fuzzing::Check(pattern.TooLarge || std::max(pattern.Width, pattern.Height) <= ca3d::LargestLifExtent,
                   "a pattern that is not too large fits a universe");
    ca3d::DescribeLifPattern(pattern, path);
    ca3d::RuleTable table(27);
    bool useRuleTable = false;
    ca3d::ApplyLifRules(pattern, table, useRuleTable);
    // Placing a large pattern takes a universe of up to 512^3 cells: the
    // reader's side of that (the extent, the refusal past 511) is covered
    // above, so only patterns that fit a 50^3 universe are placed and run.
    if (read && std::max(pattern.Width, pattern.Height) < 40) {
        platform::Random random(1);
        ca3d::Universe3D universe(random);
        ca3d::PlaceLifPattern(universe, pattern);
        if (universe.MaxIndex() <= 49) {
            universe.UseRuleTable = useRuleTable;
            universe.Step(table, true);
        }
    }
    return 0;
}
