// The creature state files of vyre-cli (termites, ants, grf) and the draws
// file: whatever one reader takes, writes back to the same text, reads back
// to the same world and runs a few sweeps or generations with its counts
// kept.

#include "creatures/state_files.h"
#include "platform/random.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input_file.h"

namespace {

// A world's cells are allocated before its rows are read: keep inputs cheap
// by skipping headers of large worlds (their reading is the same code).
bool SmallWorld(std::string_view text)
{
    const std::string_view first = text.substr(0, text.find('\n'));
    std::size_t at = first.find(' ');
    int64_t sides[2] = {0, 0};
    for (int64_t& side : sides) {
        if (at == std::string_view::npos)
            return true;
        while (at < first.size() && first[at] == ' ')
            ++at;
        std::from_chars(first.data() + at, first.data() + first.size(), side);
        at = first.find(' ', at);
    }
    // Negative sides are refused before anything is allocated.
    if (sides[0] < 0 || sides[1] < 0)
        return true;
    return sides[0] <= 4096 && sides[1] <= 4096 && sides[0] * sides[1] <= 4096;
}

int64_t CountChips(const creatures::TermiteWorld& world)
{
    int64_t chips = 0;
    for (uint8_t c : world.cells())
        chips += c;
    return chips;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;

    if (auto list = platform::ParseDraws(text, error)) {
        fuzzing::Check(list->size() < size + 1, "no more draws than lines");
        const std::size_t count = list->size();
        platform::Random draws = platform::Random::FromDraws(std::move(*list));
        for (std::size_t i = 0; i < count; ++i)
            fuzzing::Check(draws.next(1000) < 1000, "draws stay below n");
    }
    if (!SmallWorld(text))
        return 0;

    platform::Random random(1);
    if (auto world = creatures::ParseTermiteState(text, error)) {
        const std::string formatted = creatures::FormatTermiteState(*world);
        auto again = creatures::ParseTermiteState(formatted, error);
        fuzzing::Check(again && creatures::FormatTermiteState(*again) == formatted, "termites read back the same");
        for (int i = 0; i < 3; ++i)
            world->Sweep(random, i == 2);
        fuzzing::Check(CountChips(*world) == world->chips(), "the chip count follows the cells");
    }
    if (auto farm = creatures::ParseAntState(text, error)) {
        const std::string formatted = creatures::FormatAntState(*farm);
        auto again = creatures::ParseAntState(formatted, error);
        fuzzing::Check(again && creatures::FormatAntState(*again) == formatted, "ants read back the same");
        const int64_t food = farm->firstKind() + farm->secondKind();
        for (int i = 0; i < 3; ++i)
            farm->Sweep();
        fuzzing::Check(farm->firstKind() + farm->secondKind() == food, "ants never change the food count");
    }
    if (auto world = creatures::ParseGrfState(text, error)) {
        const std::string formatted = creatures::FormatGrfState(*world);
        auto again = creatures::ParseGrfState(formatted, error);
        fuzzing::Check(again && creatures::FormatGrfState(*again) == formatted, "grf reads back the same");
        const creatures::GrfRules rules;
        for (int i = 0; i < 2; ++i) {
            world->Generation(random, rules);
            world->Reincarnate(random, rules);
        }
    }
    return 0;
}
