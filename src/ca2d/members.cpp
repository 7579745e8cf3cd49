/*
 * Holds one fixed spec per run kind and maps the window's menu selection to the member that runs.
 * The rows of Specs sit in the same order as the Member enum, because SpecOf finds a row by the
 * enum's value. The Pick functions turn a Choice, the colouring flag and either "Full Screen ?" or
 * a file extension into a Member, and each result is looked up with SpecOf. GenesisFilter offers
 * the extensions that PickGenesisMember accepts for each selection. The text helpers build the
 * scoreboard and generation strings and the upper-cased extension that PickGenesisMember compares
 * against.
 */
#include "ca2d/members.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace ca2d {

namespace {

using B = Border;
using F = FirstPicture;
using P = Painting;
using R = Rule;
using E = EndOffer;
// Short names for the table's columns, so that each row fits on one line.
constexpr StopKind S = StopKind::Settled;
constexpr StopKind Q = StopKind::Request;
constexpr Scoreboard Px = Scoreboard::Pixel;
constexpr Scoreboard Dx = Scoreboard::Direct;

// clang-format off
constexpr std::array<MemberSpec, MemberCount> Specs{{
    // member                 name              shape        pitch max    rule                border          stop board first        painting        medium  end offer
    {Member::Gaia,           "Gaia",           Grid39x24,  10, false, R::Conway,           B::EdgeMode,    S, Px, F::LiveCells, P::Changed,     false, E::StartAndEnd},
    {Member::GaiaM,          "GaiaM",          Grid78x48,  5, false, R::Conway,           B::EdgeMode,    S, Px, F::Interior,  P::Changed,     false, E::StartAndEnd},
    {Member::GaiaS,          "GaiaS",          Grid78x48, 10, true,  R::Conway,           B::EdgeMode,    S, Px, F::Interior,  P::Changed,     false, E::StartAndEnd},
    {Member::GaiaP,          "GaiaP",          Grid156x96,   5, true,  R::Conway,           B::EdgeMode,    S, Px, F::Interior,  P::Changed,     true,  E::StartAndEnd},
    {Member::ColorGaia,      "ColorGaia",      Grid39x24,  10, false, R::ConwayByClass,    B::EdgeMode,    S, Px, F::WholeGrid, P::ByClass,     false, E::StartAndEnd},
    {Member::ColorGaiaM,     "ColorGaiaM",     Grid78x48,  5, false, R::ConwayByClass,    B::EdgeMode,    S, Px, F::Interior,  P::ByClass,     false, E::StartAndEnd},
    {Member::ColorGaiaS,     "ColorGaiaS",     Grid78x48, 10, true,  R::ConwayByClass,    B::EdgeMode,    S, Px, F::Interior,  P::ByClass,     false, E::StartAndEnd},
    {Member::ColorGaiaP,     "ColorGaiaP",     Grid156x96,   5, true,  R::ConwayByClass,    B::EdgeMode,    S, Px, F::Interior,  P::ByClass,     true,  E::StartAndEnd},
    {Member::ColorGaiaFullP, "ColorGaiaFullP", Picture781x481,   1, true,  R::Pixels,           B::Fixed,       S, Px, F::Interior,  P::ByClass,     false, E::EndPicture},
    {Member::FredkinOff,     "Fred's off",     Grid78x48,  5, false, R::VonNeumannParity, B::EdgeMode,    S, Px, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::FredkinOn,      "Fred's on",      Grid78x48, 10, true,  R::VonNeumannParity, B::EdgeMode,    S, Px, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::DirectedOff,    "Directed off",   Grid78x48,  5, false, R::HorizontalOr,     B::EdgeMode,    S, Dx, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::DirectedOn,     "Directed on",    Grid78x48, 10, true,  R::DiagonalParity,   B::EdgeMode,    S, Px, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::InvasionOff,    "Invasion off",   Grid78x48,  5, false, R::Invasion,         B::Fixed,       Q, Dx, F::Interior,  P::AllCells,    false, E::Nothing},
    {Member::InvasionOn,     "Invasion on",    Grid156x96,   5, true,  R::Invasion,         B::Fixed,       Q, Dx, F::Interior,  P::AllCells,    false, E::Nothing},
    {Member::KinOff,         "kin off",        Grid156x96,   5, true,  R::VonNeumannParity, B::EdgeMode,    S, Px, F::Interior,  P::Changed,     true,  E::Nothing},
    {Member::KinOn,          "kin on",         Grid156x96,   5, true,  R::KinIntensity,     B::EdgeMode,    S, Px, F::Interior,  P::ByIntensity, true,  E::Nothing},
    {Member::BrainOff,       "Brians Brain off", Grid78x48, 5, false, R::Brain,           B::EdgeMode,    S, Px, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::BrainOn,        "Brians Brain on", Grid156x96,  5, true,  R::Brain,            B::Fixed,       Q, Dx, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::SeedsOff,       "Step O Matic off", Grid78x48, 5, false, R::Seeds,           B::EdgeMode,    S, Px, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::SeedsOn,        "Step O Matic on", Grid156x96,  5, true,  R::Seeds,            B::AlwaysWrap,  Q, Dx, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::SporadicOff,    "Sporadic off",   Grid156x96,   5, true,  R::SporadicA,        B::Fixed,       Q, Dx, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::SporadicOn,     "Sporadic on",    Grid156x96,   5, true,  R::SporadicB,        B::Fixed,       Q, Dx, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::HodgePodgeOff,  "HodgePodge off", Grid78x48,  5, false, R::Majority,         B::EdgeMode,    S, Px, F::Interior,  P::Changed,     false, E::Nothing},
    {Member::HodgePodgeOn,   "HodgePodge on",  Grid156x96,   5, true,  R::HodgePodge,       B::Fixed,       Q, Dx, F::Interior,  P::Changed,     false, E::Nothing},
}};
// clang-format on

} // namespace

// Indexes by the enum's value with no check, so a Member must lie below MemberCount and its row
// must stay at that position; the table has 25 rows, Gaia through HodgePodgeOn.
const MemberSpec& SpecOf(Member member) { return Specs[static_cast<std::size_t>(member)]; }

std::string MemberSpec::Extension() const
{
    // The rule is tested before the shape because ColorGaiaFullP's shape is the picture, which
    // would otherwise fall through to ".lrf".
    if (rule == Rule::Pixels)
        return ".bmp";
    if (shape == Grid39x24)
        return ".llf";
    if (shape == Grid78x48)
        return ".lmf";
    // Any other grid, in the table only Grid156x96, saves as ".lrf".
    return ".lrf";
}

std::string MemberSpec::BeginningQuestion() const
{
    // The wording of the question depends on the shape: the 39 x 24 grid gets one text and every
    // other shape gets the other.
    return shape == Grid39x24 ? "Save the Beggining of Vyre values?" : "Save the Beginning of Vyre values?";
}

// Relies on the order of the Choice enum: Fredkin and every entry declared after it are alien.
bool IsAlienChoice(Choice choice) { return choice >= Choice::Fredkin; }

Member AlienMember(Choice choice, bool on)
{
    // Returns the "on" member when `on` is set and the "off" member otherwise.
    auto pick = [on](Member off, Member onMember) { return on ? onMember : off; };
    switch (choice) {
    case Choice::Fredkin: return pick(Member::FredkinOff, Member::FredkinOn);
    case Choice::Kin: return pick(Member::KinOff, Member::KinOn);
    case Choice::Directed: return pick(Member::DirectedOff, Member::DirectedOn);
    case Choice::Invasion: return pick(Member::InvasionOff, Member::InvasionOn);
    case Choice::StepOMatic: return pick(Member::SeedsOff, Member::SeedsOn);
    case Choice::BriansBrain: return pick(Member::BrainOff, Member::BrainOn);
    case Choice::Sporadic: return pick(Member::SporadicOff, Member::SporadicOn);
    case Choice::HodgePodge: return pick(Member::HodgePodgeOff, Member::HodgePodgeOn);
    // Non-alien choices have no alien pair and fall back to Gaia.
    default: return Member::Gaia;
    }
}

LeviticusPick PickLeviticusMember(Choice choice, bool colouring, bool fullScreen)
{
    // Colouring is checked first, so an alien choice with colouring set reaches the default and
    // starts ColorGaia as a Large selection.
    if (colouring) {
        switch (choice) {
        case Choice::Medium: return {Member::ColorGaiaM, false};
        case Choice::FullSmall: return {Member::ColorGaiaS, false};
        case Choice::FullPixel: return {Member::ColorGaiaP, false};
        // Pixels maps to the pixel automaton whether or not colouring is set; the branch without
        // colouring below does the same.
        case Choice::Pixels: return {Member::ColorGaiaFullP, false};
        default: return {Member::ColorGaia, true};
        }
    }
    // Without colouring, an alien choice uses "Full Screen ?" to choose between its off and on
    // members.
    if (IsAlienChoice(choice))
        return {AlienMember(choice, fullScreen), false};
    switch (choice) {
    case Choice::Medium: return {Member::GaiaM, false};
    case Choice::FullSmall: return {Member::GaiaS, false};
    case Choice::FullPixel: return {Member::GaiaP, false};
    case Choice::Pixels: return {Member::ColorGaiaFullP, false};
    // None and Large start plain Gaia, and selectsLarge asks the caller to make Large the
    // selection.
    default: return {Member::Gaia, true};
    }
}

std::optional<Member> PickGenesisMember(Choice choice, bool colouring, const std::string& extension)
{
    // The extension must already be upper-cased, as UpperExtension returns it, so a lower-case
    // ".lmf" matches nothing.
    const bool llf = extension == ".LLF", lmf = extension == ".LMF", lrf = extension == ".LRF";
    // An alien choice with an ".LLF" file skips this branch and runs Gaia or ColorGaia below; with
    // ".BMP" it matches nothing and returns nullopt.
    if (IsAlienChoice(choice) && (lmf || lrf)) {
        // Sporadic and HodgePodge always start their off member. For example, Kin with ".LRF"
        // gives KinOn, while Sporadic with ".LRF" gives SporadicOff.
        const bool firstOnly = choice == Choice::Sporadic || choice == Choice::HodgePodge;
        return AlienMember(choice, lrf && !firstOnly);
    }
    // A Large file runs the Large grid whatever the selection.
    if (llf)
        return colouring ? Member::ColorGaia : Member::Gaia;
    if (choice == Choice::Medium && lmf)
        return colouring ? Member::ColorGaiaM : Member::GaiaM;
    if (choice == Choice::FullSmall && lmf)
        return colouring ? Member::ColorGaiaS : Member::GaiaS;
    // FullPixel also accepts a Medium file; the GaiaP rows have placesMediumFile set, so that file
    // goes into the 156 x 96 grid.
    if (choice == Choice::FullPixel && (lmf || lrf))
        return colouring ? Member::ColorGaiaP : Member::GaiaP;
    if (choice == Choice::Pixels && extension == ".BMP")
        return Member::ColorGaiaFullP;
    // Any other pairing, such as Medium with ".LRF", has no member.
    return std::nullopt;
}

Member PickTextPatternMember(Choice choice, bool colouring, bool fullScreen)
{
    // Colouring plays no part for alien choices here, and the off/on choice follows the same
    // Sporadic/HodgePodge rule as PickGenesisMember.
    if (IsAlienChoice(choice)) {
        const bool firstOnly = choice == Choice::Sporadic || choice == Choice::HodgePodge;
        return AlienMember(choice, fullScreen && !firstOnly);
    }
    switch (choice) {
    case Choice::Medium: return colouring ? Member::ColorGaiaM : Member::GaiaM;
    case Choice::FullSmall: return colouring ? Member::ColorGaiaS : Member::GaiaS;
    case Choice::FullPixel: return colouring ? Member::ColorGaiaP : Member::GaiaP;
    case Choice::Pixels: return Member::ColorGaiaFullP;
    default: return colouring ? Member::ColorGaia : Member::Gaia;
    }
}

std::string GenesisFilter(Choice choice)
{
    // Matches PickGenesisMember, where alien choices and FullPixel both accept Medium and Small
    // files.
    if (IsAlienChoice(choice) || choice == Choice::FullPixel)
        return "Vyre files|*.lmf;*.lrf";
    switch (choice) {
    case Choice::Medium:
    case Choice::FullSmall: return "Vyre files|*.lmf";
    case Choice::Pixels: return "Vyre files|*.bmp";
    // None and Large offer only Large files.
    default: return "Vyre files|*.llf";
    }
}

std::string ScoreboardText(Scoreboard family, int64_t hamming, int64_t live)
{
    return std::string(family == Scoreboard::Pixel ? "Pixel Vyre:  Hamming:" : "Direct Vyre:  Hamming:") +
           std::to_string(hamming) + " Cells:" + std::to_string(live);
}

std::string GenerationText(int64_t generation) { return "# " + std::to_string(generation) + " "; }

std::string UpperExtension(const std::string& path)
{
    // extension() keeps the dot and is empty when the path has none, so "runs/a.lmf" gives ".LMF".
    std::string extension = std::filesystem::path(path).extension().string();
    // Each char is passed through unsigned char because std::toupper requires values that unsigned
    // char can represent.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}

} // namespace ca2d
