/*
 * Helpers the creature commands share. AddGridSize and GridSizeOf must be given the same `named`
 * span: the parser keeps only the captions, in span order, and GridSizeOf maps the chosen index
 * back into that span. RefuseWithLoad, IntegerOr and WriteState turn --load clashes, absent
 * integers and failed saves into a UsageError, a fallback value or SaveFailed.
 */
#include "cli/creature_command.h"

#include "cli/commands.h"

#include <stdexcept>

namespace cli {

OptionParser& AddGridSize(OptionParser& parser, const std::string& help, std::span<const creatures::NamedSize> named,
                          int minSide)
{
    std::vector<std::string> captions;
    for (const creatures::NamedSize& size : named)
        captions.emplace_back(size.caption);
    // The caption order is the index order that ParsedOptions::Size reports back as `named`.
    return parser.Size("--size", "SIZE", help, minSide, creatures::MaxStateSide, std::move(captions));
}

creatures::GridSize GridSizeOf(const ParsedOptions& options, std::span<const creatures::NamedSize> named,
                               creatures::GridSize fallback)
{
    const auto size = options.Size("--size");
    if (!size)
        return fallback;
    // A non-negative `named` is a caption's index; a negative one means the user typed WxH.
    if (size->named >= 0)
        return named[static_cast<std::size_t>(size->named)].size;
    // A typed WxH always gets 1 as its third field.
    return creatures::GridSize{size->width, size->height, 1};
}

void RefuseWithLoad(const ParsedOptions& options, const std::vector<std::string>& names)
{
    // Without --load nothing is refused, however many of `names` are given.
    if (!options.Has("--load"))
        return;
    for (const std::string& name : names)
        if (options.Has(name))
            throw UsageError("--load takes the world from its file: " + name + " does not go with it");
}

int32_t IntegerOr(const ParsedOptions& options, const std::string& name, int32_t fallback)
{
    const auto value = options.Integer(name);
    // The parsed integer is narrowed to int32_t.
    return value ? static_cast<int32_t>(*value) : fallback;
}

void WriteState(const std::string& option, const std::string& path, const std::string& text)
{
    std::string error;
    if (!creatures::SaveState(path, text, error))
        SaveFailed(option, path, error);
}

} // namespace cli
