/*
 * Tests the grid members of the two-dimensional automaton. It covers how colouring members paint
 * each updated cell by the class of its neighbour count, and how the Conway members lay out their
 * first picture and repaint changed cells. It also covers the scoreboard texts, how members read
 * seed files of their own size, and how a member is chosen from a menu choice and a file
 * extension. Each run comes from the PreparedRun or MakeRun helpers and a seeded platform::Random,
 * so random parts repeat from run to run. Cells are given as (x, y) pairs, and file tests use a
 * temporary folder fixture whose write helper returns the written file's path.
 */
#include "ca2d/members.h"
#include "run_helpers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace ca2d;
using namespace ca2d_test;

namespace {
// Shorthand for the default colour set that every expected colour below is taken from.
constexpr CellColours C = DefaultCellColours;
}

TEST(ColourRun, EveryUpdatedCellIsPaintedByItsClass)
{
    platform::Random random(1);
    // A bar of three: the middle keeps living on two neighbours (growing),
    // the cells above and below are born on three (full), the ends die on one
    // (desolate), the diagonal corners stay dead on two (growing).
    auto run = PreparedRun(Member::ColorGaiaM, EdgeMode::Torus, {{20, 20}, {21, 20}, {22, 20}}, random);
    // Step queues the cells to paint and PaintPending draws them, so the colour checks need both
    // calls in this order.
    run->Step();
    run->PaintPending();
    struct Want {
        int x, y;
        platform::Colour colour;
        uint8_t value;
    };
    // (30, 30) has no live neighbour and stays dead, yet still shows the desolate colour, while
    // (20, 19) stays dead but shows growing because it has two live neighbours.
    for (const Want& w : {Want{21, 20, C.Growing, 1}, Want{21, 19, C.Full, 1}, Want{20, 20, C.Desolate, 0},
                          Want{20, 19, C.Growing, 0}, Want{30, 30, C.Desolate, 0}}) {
        EXPECT_EQ(CellColour(*run, w.x, w.y), w.colour) << w.x << "," << w.y;
        EXPECT_EQ(run->CurrentGrid()->At(w.x, w.y), w.value) << w.x << "," << w.y;
    }
    // The values and counts are Conway's.
    EXPECT_EQ(run->Hamming(), 4);
    // The bar turns upright: two cells are born and two die, which gives the Hamming count of 4
    // checked above, and three cells stay live.
    EXPECT_EQ(run->LiveCount(), 3);

    // A live cell with four live neighbours dies overpopulated.
    run = PreparedRun(Member::ColorGaiaM, EdgeMode::Torus, {{20, 20}, {19, 19}, {21, 19}, {19, 21}, {21, 21}}, random);
    run->Step();
    run->PaintPending();
    EXPECT_EQ(run->CurrentGrid()->At(20, 20), 0);
    // The centre has four live diagonal neighbours, so it ends dead with the overpopulated colour
    // rather than the desolate one.
    EXPECT_EQ(CellColour(*run, 20, 20), C.Overpopulated);
}

TEST(ColourRun, WalledBorderKeepsTheColoursOfTheFirstPicture)
{
    platform::Random random(1);
    // ColorGaia paints the whole grid first; in Walled mode the border is never repainted.
    auto run = PreparedRun(Member::ColorGaia, EdgeMode::Walled, {{0, 5}, {0, 6}, {0, 7}, {1, 6}}, random);
    EXPECT_EQ(CellColour(*run, 0, 5), C.Full);
    EXPECT_EQ(CellColour(*run, 38, 0), C.Desolate);
    // After four generations, the border cells (0, 5) and (38, 0) must still show the colours the
    // first picture gave them.
    for (int g = 0; g < 4; ++g) {
        run->Step();
        run->PaintPending();
    }
    EXPECT_EQ(CellColour(*run, 0, 5), C.Full);
    EXPECT_EQ(CellColour(*run, 38, 0), C.Desolate);
}

TEST(ConwayMembers, FirstPictureAndPaintingOfChangedCells)
{
    platform::Random random(1);
    // Large paints only the live cells first (dead ones stay white); the
    // others paint the interior and leave the border white.
    auto large = PreparedRun(Member::Gaia, EdgeMode::Torus, {{18, 12}, {19, 12}, {20, 12}}, random);
    EXPECT_EQ(CellColour(*large, 19, 12), C.Full);
    EXPECT_EQ(CellColour(*large, 5, 5), White);
    EXPECT_EQ(large->Image().At(0, 0), White); // the separating lines
    // 391 = 39 cells of 10 pixels plus one closing line, and 241 = 24 × 10 + 1.
    EXPECT_EQ(large->Image().Width(), 391);
    EXPECT_EQ(large->Image().Height(), 241);
    large->Step();
    // Four cells changed: (18, 12) and (20, 12) die, and (19, 11) and (19, 13) are born. The
    // unchanged middle is not queued.
    EXPECT_EQ(large->PendingPaints(), 4u);
    large->PaintPending(1); // slow motion paints one cell at a time
    EXPECT_EQ(large->PendingPaints(), 3u);
    large->PaintPending();
    EXPECT_EQ(CellColour(*large, 18, 12), C.Desolate);
    EXPECT_EQ(CellColour(*large, 19, 11), C.Full);

    auto medium = PreparedRun(Member::GaiaM, EdgeMode::Torus, {{0, 3}, {5, 5}}, random);
    // (0, 3) lies on the border, so it stays white although it is live, while interior cells show
    // full or desolate by their value.
    EXPECT_EQ(CellColour(*medium, 0, 3), White);
    EXPECT_EQ(CellColour(*medium, 5, 5), C.Full);
    EXPECT_EQ(CellColour(*medium, 6, 6), C.Desolate);

    auto full = MakeRun(Member::GaiaP, {}, random);
    // The image already has its full size before any seeding: 781 = 156 × 5 + 1 and 481 = 96 × 5 +
    // 1.
    EXPECT_EQ(full->Image().Width(), 781);
    EXPECT_EQ(full->Image().Height(), 481);
}

TEST(ConwayMembers, ScoreboardTexts)
{
    // Two spaces follow the colon after the title, and the generation text ends with a space.
    EXPECT_EQ(ScoreboardText(Scoreboard::Pixel, 37, 290), "Pixel Vyre:  Hamming:37 Cells:290");
    EXPECT_EQ(ScoreboardText(Scoreboard::Direct, 0, 5), "Direct Vyre:  Hamming:0 Cells:5");
    EXPECT_EQ(GenerationText(12), "# 12 ");
}

class SeedFiles : public testing_support::TempFolderTest {};

TEST_F(SeedFiles, MembersReadTheirOwnSizeAndKinPlacesAMediumFile)
{
    platform::Random random(1);
    const std::string medium = write("one.lmf", GridBytes(Grid78x48, {{0, 0}}));
    struct Case {
        Member member;
        std::string file;
        std::pair<int, int> live; // where the file's first cell lands; (-1, -1): the run does not start
    };
    // (39, 24) centres the 78 x 48 medium grid in the 156 x 96 grid: (156 − 78) / 2 and (96 − 48)
    // / 2.
    const std::vector<Case> cases{
        {Member::GaiaP, medium, {39, 24}},       {Member::KinOff, medium, {39, 24}},
        {Member::KinOn, medium, {39, 24}},       {Member::FredkinOff, medium, {0, 0}},
        {Member::SporadicOff, medium, {-1, -1}},                                 // reads 156 x 96 bytes: too short
        {Member::BrainOn, medium, {-1, -1}},     {Member::Gaia, medium, {0, 0}}, // 936 of the 3744 bytes
    };
    for (const Case& c : cases) {
        RunSettings settings;
        settings.mode = EdgeMode::Walled;
        auto run = MakeRun(c.member, settings, random);
        // SeedFromFile returns an empty string on success and a problem text otherwise.
        const std::string problem = run->SeedFromFile(c.file);
        if (c.live.first < 0) {
            EXPECT_EQ(problem, "too short: a run needs 14976 bytes") << SpecOf(c.member).name;
            continue;
        }
        ASSERT_EQ(problem, "") << SpecOf(c.member).name;
        // Prepare builds the first generation, which is where CellsOf reads the live cells.
        run->Prepare();
        EXPECT_EQ(CellsOf(*run), (Cells{c.live})) << SpecOf(c.member).name;
    }
    auto run = MakeRun(Member::Gaia, {}, random);
    EXPECT_EQ(run->SeedFromFile((dir / "missing.llf").string()), "not found");
}

TEST(MemberChoice, GenesisPicksByExtensionAndSelection)
{
    struct Case {
        Choice choice;
        bool colouring;
        const char* extension;
        std::optional<Member> member;
    };
    const std::vector<Case> cases{
        {Choice::Medium, false, ".LLF", Member::Gaia},
        {Choice::Fredkin, false, ".LLF", Member::Gaia},
        {Choice::Medium, true, ".LLF", Member::ColorGaia},
        {Choice::Medium, false, ".LMF", Member::GaiaM},
        {Choice::FullSmall, true, ".LMF", Member::ColorGaiaS},
        {Choice::FullPixel, false, ".LMF", Member::GaiaP},
        {Choice::FullPixel, true, ".LRF", Member::ColorGaiaP},
        {Choice::Pixels, false, ".BMP", Member::ColorGaiaFullP},
        {Choice::Large, false, ".LMF", std::nullopt},
        {Choice::Medium, false, ".LRF", std::nullopt},
        {Choice::None, false, ".BMP", std::nullopt},
        {Choice::Fredkin, true, ".LMF", Member::FredkinOff},
        {Choice::Fredkin, false, ".LRF", Member::FredkinOn},
        {Choice::Invasion, true, ".LRF", Member::InvasionOn},
        {Choice::Sporadic, false, ".LRF", Member::SporadicOff},
        {Choice::HodgePodge, false, ".LRF", Member::HodgePodgeOff},
        {Choice::StepOMatic, false, ".LRF", Member::SeedsOn},
    };
    // std::nullopt marks combinations the genesis menu refuses, such as Large with a medium file
    // or Medium with a full-size file.
    for (const Case& c : cases)
        EXPECT_EQ(PickGenesisMember(c.choice, c.colouring, c.extension), c.member)
            << static_cast<int>(c.choice) << " " << c.extension;
    EXPECT_EQ(GenesisFilter(Choice::FullPixel), "Vyre files|*.lmf;*.lrf");
    EXPECT_EQ(GenesisFilter(Choice::Kin), "Vyre files|*.lmf;*.lrf");
    EXPECT_EQ(GenesisFilter(Choice::FullSmall), "Vyre files|*.lmf");
    EXPECT_EQ(GenesisFilter(Choice::Pixels), "Vyre files|*.bmp");
}

TEST(MemberChoice, LeviticusPicks)
{
    struct Case {
        Choice choice;
        bool colouring, fullScreen;
        Member member;
        bool selectsLarge;
    };
    const std::vector<Case> cases{
        {Choice::BriansBrain, true, false, Member::ColorGaia, true},
        {Choice::BriansBrain, false, true, Member::BrainOn, false},
        {Choice::BriansBrain, false, false, Member::BrainOff, false},
        {Choice::None, false, false, Member::Gaia, true},
        {Choice::Pixels, false, false, Member::ColorGaiaFullP, false},
        {Choice::Pixels, true, false, Member::ColorGaiaFullP, false},
        {Choice::FullPixel, true, false, Member::ColorGaiaP, false},
        {Choice::FullSmall, false, true, Member::GaiaS, false},
    };
    // Brian's Brain with colouring falls back to ColorGaia and selects Large, while Pixels gives
    // ColorGaiaFullP whether or not colouring is on.
    for (const Case& c : cases) {
        const LeviticusPick pick = PickLeviticusMember(c.choice, c.colouring, c.fullScreen);
        EXPECT_EQ(pick.member, c.member) << static_cast<int>(c.choice);
        EXPECT_EQ(pick.selectsLarge, c.selectsLarge) << static_cast<int>(c.choice);
    }
}
