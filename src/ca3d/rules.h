#pragma once

// Rule text and the 28 preset "universes" of the rule dialog. The dialog
// itself is a window; its model (the 54 boxes) and what its buttons do to the
// rule table live here.

#include "ca3d/rule_table.h"

#include <array>
#include <string>
#include <string_view>

namespace ca3d {

// The rule text shown in the status bar: the retain counts in ascending order,
// "/", the create counts, each in decimal without separators ("23/3"; "/" when
// nothing is set). Only shown, never read back.
std::string FormatRuleText(const RuleTable& table);

// The fixed Conway rule's text.
inline constexpr const char* ConwayRuleText = "23/3";

struct UniversePreset {
    std::string_view Line;   // the combo-box line, exactly as listed
    std::string_view Retain; // one digit per retain count
    std::string_view Create; // one digit per create count
};

inline constexpr int PresetCount = 28;
extern const std::array<UniversePreset, PresetCount> UniversePresets;

// The dialog's check boxes R0..R26 and C0..C26. A fresh dialog ticks R2, R3, C3.
struct RuleBoxes {
    std::array<bool, 27> R{};
    std::array<bool, 27> C{};
    RuleBoxes()
    {
        R[2] = R[3] = true;
        C[3] = true;
    }
};

// The combo box's change handler: unticks all 54 boxes, then ticks the preset's
// counts. An index outside the list (no line selected) leaves all unticked.
void ApplyPreset(RuleBoxes& boxes, int index);

// The OK button: every box into the table (counts the table has no entry for
// are skipped).
void CopyBoxesToTable(const RuleBoxes& boxes, RuleTable& table);

} // namespace ca3d
