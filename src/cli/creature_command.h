#pragma once

// What the termites, ants and grf commands share: the grid size option, the
// random stream (--seed, --draws or the clock), options that --load excludes,
// and state file writes.

#include "cli/draws_option.h"
#include "cli/option_parser.h"
#include "creatures/farm_numbers.h"
#include "creatures/state_files.h"
#include "platform/draws_random.h"
#include "platform/random.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cli {

// Adds --seed and --draws to a command's options.
OptionParser& AddRandomOptions(OptionParser& parser);

// The stream a run draws from: the draws file of --draws, a generator seeded
// with --seed, or one seeded from the clock.
std::unique_ptr<platform::Random> CreatureRandom(const ParsedOptions& options);

// "148x228" and the other named sizes, or "WxH" with sides from `minSide` to
// the largest a state file takes.
creatures::GridSize ParseGridSize(const std::string& text, std::span<const creatures::NamedSize> named, int minSide);

// Refuses any of `names` given together with --load.
void RefuseWithLoad(const ParsedOptions& options, const std::vector<std::string>& names);

// A whole-number option's value, or `fallback`.
int32_t IntegerOr(const ParsedOptions& options, const std::string& name, int32_t fallback);

// Writes a state file or throws the reason.
void WriteState(const std::string& path, const std::string& text);

} // namespace cli
