#include "ca3d/rules.h"

#include <gtest/gtest.h>

#include <set>

using namespace ca3d;

TEST(Rules, RuleText)
{
    RuleTable table(27);
    EXPECT_EQ(FormatRuleText(table), "/");
    table.SetRetain(2, true);
    table.SetRetain(3, true);
    table.SetCreate(3, true);
    EXPECT_EQ(FormatRuleText(table), "23/3");
    table.SetRetain(26, true);
    table.SetCreate(26, true);
    table.SetCreate(10, true);
    EXPECT_EQ(FormatRuleText(table), "2326/31026");
    // The launcher's table has no entry for 26: setting it is ignored.
    RuleTable launcher(26);
    launcher.SetRetain(26, true);
    EXPECT_FALSE(launcher.Retain(26));
    EXPECT_EQ(FormatRuleText(launcher), "/");
    launcher.SetEntriesPerRow(27);
    launcher.SetCreate(26, true);
    EXPECT_EQ(FormatRuleText(launcher), "/26");
}

// Each preset ticks exactly the counts written before the colon of its line.
TEST(Rules, PresetsTickTheCountsOfTheirLine)
{
    ASSERT_EQ(UniversePresets.size(), 28u);
    EXPECT_EQ(UniversePresets[0].Line, "/2:  Seeds (2)");
    EXPECT_EQ(UniversePresets[9].Line, "125/36  :2x2");
    EXPECT_EQ(UniversePresets[13].Line, "23/3:  Conway's Vyre");
    EXPECT_EQ(UniversePresets[22].Line, "34678/0123478: InverseVyre");
    EXPECT_EQ(UniversePresets[27].Line, "5678/35678:  Diamoeba");
    std::set<std::string_view> lines;
    for (int n = 0; n < PresetCount; ++n) {
        const std::string_view line = UniversePresets[n].Line;
        lines.insert(line);
        RuleBoxes boxes;
        ApplyPreset(boxes, n);
        RuleTable table(27);
        CopyBoxesToTable(boxes, table);
        std::string prefix(line.substr(0, line.find(':')));
        prefix.erase(prefix.find_last_not_of(' ') + 1);
        EXPECT_EQ(FormatRuleText(table), prefix) << line;
    }
    EXPECT_EQ(lines.size(), 28u);
}

TEST(Rules, DialogModel)
{
    RuleBoxes boxes; // a fresh dialog: 23/3
    RuleTable table(27);
    CopyBoxesToTable(boxes, table);
    EXPECT_EQ(FormatRuleText(table), "23/3");

    ApplyPreset(boxes, 21);
    CopyBoxesToTable(boxes, table);
    EXPECT_EQ(FormatRuleText(table), "345/5");

    // No line selected: every box unticked; OK then clears the table.
    ApplyPreset(boxes, -1);
    for (int k = 0; k < 27; ++k)
        EXPECT_FALSE(boxes.R[k] || boxes.C[k]);
    CopyBoxesToTable(boxes, table);
    EXPECT_EQ(FormatRuleText(table), "/");

    // OK into the launcher's 26-entry table skips box 26.
    boxes.R[26] = boxes.C[25] = true;
    RuleTable launcher(26);
    CopyBoxesToTable(boxes, launcher);
    EXPECT_EQ(FormatRuleText(launcher), "/25");
}
