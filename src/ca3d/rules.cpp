/*
 * Builds the status-bar rule text, holds the preset rule list, and moves a preset into the
 * dialog's boxes and the boxes into the rule table.
 */
#include "ca3d/rules.h"

namespace ca3d {

std::string FormatRuleText(const RuleTable& table)
{
    std::string text;
    // Counts go in ascending order, as decimal with no separator. Retain and Create answer false
    // outside the table's row, so a 26-entry table never writes "26". A table with retain 2 and 3
    // and create 3 gives "23/3".
    for (int k = 0; k <= 26; ++k)
        if (table.Retain(k))
            text += std::to_string(k);
    text += "/";
    for (int k = 0; k <= 26; ++k)
        if (table.Create(k))
            text += std::to_string(k);
    return text;
}

const std::array<UniversePreset, PresetCount> UniversePresets = {{
    {"/2:  Seeds (2)", "", "2"},
    {"/234:  Serviettes", "", "234"},
    {"01245678/34:  Hensel Artist", "01245678", "34"},
    {"012345678/3:  Flakes", "012345678", "3"},
    {"1/1:  Gnarl", "1", "1"},
    {"1234/3:  Mazectric", "1234", "3"},
    {"12345/3:  Maze", "12345", "3"},
    {"12345/37:  Maze Rats!", "12345", "37"},
    {"12345/45:  Mazex", "12345", "45"},
    {"125/36  :2x2", "125", "36"},
    {"125678/367:  White coagulations", "125678", "367"},
    {"1357/1357:  Replicator", "1357", "1357"},
    {"1358/357:  Amoeba", "1358", "357"},
    {"23/3:  Conway's Vyre", "23", "3"},
    {"23/36:  HighVyre", "23", "36"},
    {"2345/45678:  WalledCities", "2345", "45678"},
    {"235678/3678:  Stains", "235678", "3678"},
    {"235678/378:  Coagulations", "235678", "378"},
    {"238/357:  Pseudo vyre", "238", "357"},
    {"245/368:  Move", "245", "368"},
    {"34/34:  34 Vyre", "34", "34"},
    {"345/5:  3D Vyre", "345", "5"},
    {"34678/0123478: InverseVyre", "34678", "0123478"},
    {"34678/3678:  Day & Night", "34678", "3678"},
    {"4567/345:  Assimilation", "4567", "345"},
    {"45678/3:  Coral", "45678", "3"},
    {"5/345:  Long vyre", "5", "345"},
    {"5678/35678:  Diamoeba", "5678", "35678"},
}};

void ApplyPreset(RuleBoxes& boxes, int index)
{
    boxes.R.fill(false);
    boxes.C.fill(false);
    if (index < 0 || index >= PresetCount)
        return;
    const UniversePreset& preset = UniversePresets[static_cast<std::size_t>(index)];
    // Each character is a digit, so d - '0' is the count. "1357" ticks R1, R3, R5 and R7.
    for (char d : preset.Retain)
        boxes.R[static_cast<std::size_t>(d - '0')] = true;
    for (char d : preset.Create)
        boxes.C[static_cast<std::size_t>(d - '0')] = true;
}

void CopyBoxesToTable(const RuleBoxes& boxes, RuleTable& table)
{
    // Unticked boxes clear their flags too, so within the table's row the table then matches the
    // boxes exactly. SetRetain and SetCreate ignore counts past the row, so a 26-entry table drops
    // box 26.
    for (int k = 0; k <= 26; ++k) {
        table.SetRetain(k, boxes.R[static_cast<std::size_t>(k)]);
        table.SetCreate(k, boxes.C[static_cast<std::size_t>(k)]);
    }
}

} // namespace ca3d
