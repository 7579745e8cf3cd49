#pragma once

// RLE (".rle") and plain-text (".cells") patterns in the universe: read by the
// 2-D reader, turned into a Life pattern and laid over the middle plane as
// Life 1.05 patterns are (centred, the universe enlarged to fit).

#include "ca2d/text_pattern.h"
#include "ca3d/lif_reader.h"
#include "ca3d/load_result.h"
#include "ca3d/universe.h"

#include <string>

namespace ca3d {

// The pattern as a Life pattern: its grid, its name and comments as
// descriptions, and its rule as a rule line when the universe can follow it
// (B3/S23 as the fixed Conway rule, other two-state B/S rules of the eight
// neighbours through the rule table). `note` says why a rule was left out.
LifPattern FromTextPattern(const ca2d::TextPattern& text, std::string& note);

// Reads and places a ".rle" or ".cells" file; `pattern` gets what was read
// (its rule lines are what the caller may apply with ApplyLifRules). The
// result's RuleNote names a rule that is ignored; RuleOffer the rule offered.
LoadResult LoadTextPatternFile(Universe3D& universe, const std::string& path, LifPattern& pattern);

// The middle plane (third index MaxIndex div 2) as RLE, the universe's edge
// square, with the rule the universe runs under.
std::string MiddlePlaneRle(const Universe3D& universe, const std::string& rule);

} // namespace ca3d
