/*
 * Turns --draws FILE into a loaded DrawsRandom stream. The --seed clash is checked only when
 * --draws is given, and any load error becomes a UsageError carrying the loader's text.
 */
#include "cli/draws_option.h"

namespace cli {

std::optional<platform::DrawsRandom> DrawsOption(const ParsedOptions& options)
{
    const auto draws = options.Text("--draws");
    if (!draws)
        return std::nullopt;
    if (options.Has("--seed"))
        throw UsageError("give --seed or --draws, not both");
    std::string error;
    auto stream = platform::DrawsRandom::Load(*draws, error);
    if (!stream)
        throw UsageError(error);
    return stream;
}

} // namespace cli
