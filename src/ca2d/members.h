#pragma once

// Every kind of 2-D run ("member") the cellular window starts, with what sets
// it apart: grid, cell pitch, window state, rule, border handling, stop kind,
// scoreboard, first picture, painting and end-of-run offer. The window and
// vyre-cli both pick a member here and run it through the same engine.

#include "ca2d/pattern_file.h"

#include <optional>
#include <string>

namespace ca2d {

enum class Member {
    // Conway's rule in the four grid sizes.
    Gaia,
    GaiaM,
    GaiaS,
    GaiaP,
    // The same painted by neighbour count, and the pixel automaton.
    ColorGaia,
    ColorGaiaM,
    ColorGaiaS,
    ColorGaiaP,
    ColorGaiaFullP,
    // The alien family: each menu entry has an "off" and an "on" member.
    FredkinOff,
    FredkinOn,
    DirectedOff,
    DirectedOn,
    InvasionOff,
    InvasionOn,
    KinOff,
    KinOn,
    BrainOff,
    BrainOn,
    SeedsOff,
    SeedsOn,
    SporadicOff,
    SporadicOn,
    HodgePodgeOff,
    HodgePodgeOn,
};
inline constexpr int MemberCount = static_cast<int>(Member::HodgePodgeOn) + 1;

enum class Rule {
    Conway,
    ConwayByClass,    // Conway, every updated cell painted by its class
    Pixels,           // Conway on the pixels of a 781 x 481 picture
    VonNeumannParity, // 1 when 1 or 3 of the four side neighbours are live
    KinIntensity,     // parity, but a sum of 2 keeps the value
    DiagonalParity,   // parity over the four diagonal neighbours
    HorizontalOr,     // 1 when the left or right neighbour is 1
    Brain,            // firing 1, refractory 10, ready 0
    Seeds,            // born and kept on exactly two
    SporadicA,        // 1 on a Moore sum of 2, 3 or 4
    SporadicB,        // born on 3, dies on 6 to 8
    Majority,         // 1 on a Moore sum of 5 or more
    HodgePodge,       // 0 on 2, 4, 6; 1 on 3, 5, 7
    Invasion,         // every live cell spreads to a random cell of its block
};

enum class Border {
    EdgeMode,   // wraps only in Torus mode
    AlwaysWrap, // wraps whatever the edge mode
    Fixed,      // never updated
};

enum class StopKind { Settled, Request };
enum class Scoreboard { Pixel, Direct };

enum class FirstPicture {
    LiveCells, // every live cell of the whole grid; dead cells stay white
    WholeGrid, // every cell of the grid
    Interior,  // every interior cell; the border stays white
};

enum class Painting {
    Changed,     // the cells whose value changed, by value
    ByClass,     // every updated cell by its class (desolate, growing, full, overpopulated)
    ByIntensity, // every updated cell by its side-neighbour sum
    AllCells,    // every cell of the grid, every generation
};

enum class EndOffer {
    StartAndEnd, // asks to save the start and the end values
    EndPicture,  // asks to save the picture
    Nothing,
};

struct MemberSpec {
    Member member;
    const char* name;
    GridShape shape; // for the pixel automaton: the picture itself
    int pitch;
    bool maximised;
    Rule rule;
    Border border;
    StopKind stop;
    Scoreboard scoreboard;
    FirstPicture firstPicture;
    Painting painting;
    bool placesMediumFile; // a .lmf goes into the 156 x 96 grid at (39, 24)
    EndOffer endOffer;

    int PictureWidth() const { return shape.Width * pitch + (pitch > 1 ? 1 : 0); }
    int PictureHeight() const { return shape.Height * pitch + (pitch > 1 ? 1 : 0); }
    bool IsAlien() const { return member >= Member::FredkinOff; }
    // The pattern file extension of the member's grid (".llf", ".lmf", ".lrf"), or ".bmp".
    std::string Extension() const;
    // The first question of the end-of-run dialogue.
    std::string BeginningQuestion() const;
};

const MemberSpec& SpecOf(Member member);

// The thirteen exclusive choices of the cellular window's menu.
enum class Choice {
    None,
    Large,
    Medium,
    FullSmall,
    FullPixel,
    Pixels,
    Fredkin,
    Kin,
    Directed,
    Invasion,
    StepOMatic,
    BriansBrain,
    Sporadic,
    HodgePodge,
};
bool IsAlienChoice(Choice choice);
// The off (first) and on (second) member of an alien choice.
Member AlienMember(Choice choice, bool on);

// Leviticus (a random start). `selectsLarge` is set when the pick falls back
// to a Large run, which then becomes the selection.
struct LeviticusPick {
    Member member;
    bool selectsLarge;
};
LeviticusPick PickLeviticusMember(Choice choice, bool colouring, bool fullScreen);

// Genesis: the member a file of this extension starts for the selection;
// nothing when no member suits it.
std::optional<Member> PickGenesisMember(Choice choice, bool colouring, const std::string& extension);
// The member that runs an RLE or plain-text pattern (placed centred in its
// grid): the selected size, or the selected alien entry's member by "Full
// Screen ?" (the first one for Sporadic and HodgePodge, as their files run).
Member PickTextPatternMember(Choice choice, bool colouring, bool fullScreen);

// The open dialog's filter for the selection ("Vyre files|*.llf", ...).
std::string GenesisFilter(Choice choice);

// "Pixel Vyre:  Hamming:37 Cells:290" or "Direct Vyre:  Hamming:..." by the member's family.
std::string ScoreboardText(Scoreboard family, int64_t hamming, int64_t live);
// "# 12 ": what the slow-motion box shows after a generation.
std::string GenerationText(int64_t generation);

// The upper-cased extension of a path, with its dot (".LMF"); empty when none.
std::string UpperExtension(const std::string& path);

} // namespace ca2d
