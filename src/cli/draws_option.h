#pragma once

// --draws FILE, which every vyre-cli command takes: the run's random numbers
// come from a text file, one real in [0, 1) a line, so that a run can be
// replayed draw by draw (platform/draws_random.h).

#include "cli/option_parser.h"
#include "platform/draws_random.h"

#include <optional>

namespace cli {

inline constexpr const char* DrawsHelp = "take every random number from FILE, one real in [0, 1) a line";

// The stream of --draws FILE, or nothing when it is not given. A file that
// cannot be read, or --draws together with --seed, is a UsageError.
std::optional<platform::DrawsRandom> DrawsOption(const ParsedOptions& options);

} // namespace cli
