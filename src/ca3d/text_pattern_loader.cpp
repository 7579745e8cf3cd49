/*
 * Turns an RLE or plain-text pattern read by the 2-D reader into a Life pattern the 3-D universe
 * can place, and writes the universe's middle plane back out as RLE. LoadTextPatternFile reads the
 * file, converts it with FromTextPattern, places it with PlaceLifPattern and fills the LoadResult
 * the caller reports. The note about a refused rule travels back through that result.
 */
#include "ca3d/text_pattern_loader.h"

#include "ca3d/load_helpers.h"
#include "ca3d/rules.h"

namespace ca3d {

LifPattern FromTextPattern(const ca2d::TextPattern& text, std::string& note)
{
    LifPattern pattern;
    pattern.HasHeader = true;
    if (!text.Name.empty())
        pattern.Lines.push_back({LifLine::Kind::Description, text.Name});
    for (const std::string& comment : text.Comments)
        pattern.Lines.push_back({LifLine::Kind::Description, comment});
    if (text.Width > 0 && text.Height > 0) {
        // Width and Height hold the largest index, not the count: a 5 x 3 pattern gets Width 4 and
        // Height 2, the form that is compared with LargestLifExtent below.
        pattern.Width = text.Width - 1;
        pattern.Height = text.Height - 1;
        pattern.MaxX = pattern.Width;
        pattern.MaxY = pattern.Height;
        pattern.Grid = text.Cells;
        pattern.TooLarge = std::max(pattern.Width, pattern.Height) > LargestLifExtent;
    }
    if (text.Rule.empty())
        return pattern;
    const auto rule = ca2d::ParseLifeRule(text.Rule);
    // Only two-state rules on the eight-neighbour square can be carried over; anything else leaves
    // the pattern without a rule and only sets the note.
    if (!rule || rule->States != 2 || rule->Neighbourhood != ca2d::LifeRule::Neighbours::Moore) {
        note = "The pattern's rule \"" + text.Rule +
               "\" is not a rule of the 3-D automaton (two states, counted neighbours); it is ignored.";
        return pattern;
    }
    LifRule lif;
    // B3/S23 is Born mask 8 with Survive mask 12; only that exact pair becomes the fixed Conway
    // rule.
    if (rule->Born == (1u << 3) && rule->Survive == ((1u << 2) | (1u << 3))) {
        lif.Conway = true;
    } else {
        // Bit k of each mask stands for a neighbour count of k; the 27 entries cover counts 0 to
        // 26.
        for (int k = 0; k < 27; ++k) {
            lif.Retain[static_cast<std::size_t>(k)] = (rule->Survive >> k) & 1u;
            lif.Create[static_cast<std::size_t>(k)] = (rule->Born >> k) & 1u;
        }
    }
    pattern.Lines.push_back({LifLine::Kind::Rule, text.Rule});
    pattern.Rules.push_back(lif);
    return pattern;
}

LoadResult LoadTextPatternFile(Universe3D& universe, const std::string& path, LifPattern& pattern)
{
    LoadResult result;
    const ca2d::TextPattern text = ca2d::ReadTextPattern(path);
    if (!text.Ok()) {
        result.Problem = text.Problem;
        result.Error =
            text.Error.empty() ? UnreadableFileText(text.Problem) : load::NameWithoutFolder(path) + ": " + text.Error;
        return result;
    }
    pattern = FromTextPattern(text, result.RuleNote);
    // RuleOffer is set only when the rule was accepted, so a refused rule yields a note but no
    // offer.
    if (!pattern.Rules.empty())
        result.RuleOffer = text.Rule;
    result.SizeChanged = PlaceLifPattern(universe, pattern);
    result.StartRun = true;
    result.RunName = load::NameWithoutFolder(path);
    // An oversized pattern is reported in preference to an empty one.
    if (pattern.TooLarge)
        result.NothingPlaced = "the pattern is " + std::to_string(text.Width) + " x " + std::to_string(text.Height) +
                               " cells, larger than the largest universe (" + std::to_string(LargestLifExtent + 1) +
                               " a side)";
    else if (pattern.Grid.empty())
        result.NothingPlaced = "the pattern holds no cells";
    return result;
}

std::string MiddlePlaneRle(const Universe3D& universe, const std::string& rule)
{
    const int S = universe.EdgeLength();
    std::vector<uint8_t> plane(static_cast<std::size_t>(S) * S, 0);
    // An empty (released) universe gives an all-dead plane of its edge size.
    if (!universe.Cells().empty()) {
        const int z = universe.MaxIndex() / 2;
        for (int x = 0; x < S; ++x)
            for (int y = 0; y < S; ++y)
                plane[static_cast<std::size_t>(x) * S + y] = universe.Cell(x, y, z) != 0;
    }
    return ca2d::RleText(plane, S, S, rule);
}

} // namespace ca3d
