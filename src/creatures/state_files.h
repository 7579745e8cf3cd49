#pragma once

// Text files holding a whole world, so that a run can be saved at its start or
// end and started again from exactly that state. Rows run top to bottom,
// characters left to right.
//
//   termites W H N     then H rows of '.' (empty) and 'o' (chip), then N lines "x y dx dy"
//   ants W H N         then H rows of '.', '1', '2' (food kinds), then N lines "x y dx dy"
//   grf W H            then H rows of '.', 'g', 'r', 'f', then H rows of W energies
//
// Numbers are separated by blanks; velocities are -1, 0 or 1; positions lie
// inside the world. Widths and heights run from 2 (3 for grf) to MaxStateSide.
// Readers reject anything else with a message that names the line.

#include "creatures/ants.h"
#include "creatures/grass_rabbit_fox.h"
#include "creatures/termites.h"

#include <cstddef>
#include <optional>
#include <string>

namespace creatures {

inline constexpr int32_t MaxStateSide = 5000;
// A state file larger than this is refused before it is read.
inline constexpr std::size_t MaxStateFileBytes = std::size_t{512} << 20;

std::string FormatTermiteState(const TermiteWorld& world);
std::string FormatAntState(const AntFarm& farm);
std::string FormatGrfState(const GrfWorld& world);

// Each reader returns nothing and sets `error` ("line 4: ...") on failure.
std::optional<TermiteWorld> ParseTermiteState(const std::string& text, std::string& error);
std::optional<AntFarm> ParseAntState(const std::string& text, std::string& error);
std::optional<GrfWorld> ParseGrfState(const std::string& text, std::string& error);

// File forms: the path is put in front of a read error; writes are atomic.
std::optional<TermiteWorld> LoadTermiteState(const std::string& path, std::string& error);
std::optional<AntFarm> LoadAntState(const std::string& path, std::string& error);
std::optional<GrfWorld> LoadGrfState(const std::string& path, std::string& error);
bool SaveState(const std::string& path, const std::string& text, std::string& error);

} // namespace creatures
