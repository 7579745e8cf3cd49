#include "cli/creature_command.h"

#include "platform/draws_random.h"
#include "platform/number_text.h"

#include <stdexcept>

namespace cli {

OptionParser& AddRandomOptions(OptionParser& parser)
{
    return parser.Integer("--seed", "N", "seed the random stream with N (a repeatable run)", 0)
        .Text("--draws", "FILE", DrawsHelp);
}

std::unique_ptr<platform::Random> CreatureRandom(const ParsedOptions& options)
{
    if (auto draws = DrawsOption(options))
        return std::make_unique<platform::DrawsRandom>(std::move(*draws));
    auto random = std::make_unique<platform::FastRandom>();
    if (const auto seed = options.Integer("--seed"))
        random->seed(static_cast<uint64_t>(*seed));
    else
        random->reseedFromClock();
    return random;
}

creatures::GridSize ParseGridSize(const std::string& text, std::span<const creatures::NamedSize> named, int minSide)
{
    for (const creatures::NamedSize& size : named)
        if (text == size.caption)
            return size.size;
    const std::size_t x = text.find('x');
    const std::string range = std::to_string(minSide) + " to " + std::to_string(creatures::MaxStateSide);
    if (x != std::string::npos && text.find_first_not_of("0123456789x") == std::string::npos) {
        const auto w = platform::parseInteger(text.substr(0, x));
        const auto h = platform::parseInteger(text.substr(x + 1));
        if (w.ok() && h.ok() && text.size() > x + 1 && x > 0) {
            if (w.value < minSide || h.value < minSide || w.value > creatures::MaxStateSide ||
                h.value > creatures::MaxStateSide)
                throw UsageError("--size: width and height must be " + range);
            return creatures::GridSize{w.value, h.value, 1};
        }
    }
    std::string names;
    for (const creatures::NamedSize& size : named)
        names += std::string(size.caption) + ", ";
    throw UsageError("--size must be " + names + "or WxH (" + range + ")");
}

void RefuseWithLoad(const ParsedOptions& options, const std::vector<std::string>& names)
{
    if (!options.Has("--load"))
        return;
    for (const std::string& name : names)
        if (options.Has(name))
            throw UsageError("--load takes the world from its file: " + name + " does not go with it");
}

int32_t IntegerOr(const ParsedOptions& options, const std::string& name, int32_t fallback)
{
    const auto value = options.Integer(name);
    return value ? static_cast<int32_t>(*value) : fallback;
}

void WriteState(const std::string& path, const std::string& text)
{
    std::string error;
    if (!creatures::SaveState(path, text, error))
        throw std::runtime_error(error);
}

} // namespace cli
