#pragma once

// What the termites, ants and grf commands share: the grid size option,
// options that --load excludes, and state file writes.

#include "cli/option_parser.h"
#include "creatures/farm_numbers.h"
#include "creatures/state_files.h"

#include <span>
#include <string>
#include <vector>

namespace cli {

// Declares --size: one of the `named` sizes, or "WxH" with sides from
// `minSide` to the largest a state file takes.
OptionParser& AddGridSize(OptionParser& parser, const std::string& help, std::span<const creatures::NamedSize> named,
                          int minSide);

// The grid of --size, or `fallback` when it is not given.
creatures::GridSize GridSizeOf(const ParsedOptions& options, std::span<const creatures::NamedSize> named,
                               creatures::GridSize fallback);

// Refuses any of `names` given together with --load.
void RefuseWithLoad(const ParsedOptions& options, const std::vector<std::string>& names);

// A whole-number option's value, or `fallback`.
int32_t IntegerOr(const ParsedOptions& options, const std::string& name, int32_t fallback);

// Writes a state file or throws the reason (naming `option`).
void WriteState(const std::string& option, const std::string& path, const std::string& text);

} // namespace cli
