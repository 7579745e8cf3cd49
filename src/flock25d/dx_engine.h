#pragma once

// The 2.5-D flock: six scenarios on one canvas, advanced frame by frame.
//
//   0 Birds eye     flat arrows on a torus
//   1 Maze pole     the same around one obstacle in the middle
//   2 Centers inn   one flock of three-dimensional birds in perspective
//   3 Fly renzy     every flock of the flock list
//   4 Feed renzy    the same, flying to a food point and resting at it
//   5 Predatorenzy  the same, chased by a hunter that marks its catches
//
// A scenario is prepared by its start-up and then advanced by Frame(), which
// draws onto the canvas when one is attached (the command line attaches none
// unless it renders). Every random number comes from the Random given, in the
// order the README lists.

#include "flock25d/drawing.h"
#include "flock25d/dx_params.h"
#include "flock25d/projection.h"
#include "flock25d/steering.h"
#include "platform/canvas.h"
#include "platform/random.h"
#include "platform/run_session.h"

#include <string>
#include <vector>

namespace flock25d {

enum class Scenario {
    None = -1,
    BirdsEye = 0,
    MazePole = 1,
    CentersInn = 2,
    FlyRenzy = 3,
    FeedRenzy = 4,
    Predatorenzy = 5
};
inline constexpr int ScenarioCount = 6;
// "Birds eye" ... "Predatorenzy".
const char* ScenarioText(Scenario s);
inline bool IsFlat(Scenario s) { return s == Scenario::BirdsEye || s == Scenario::MazePole; }
inline bool IsFrenzy(Scenario s)
{
    return s == Scenario::FlyRenzy || s == Scenario::FeedRenzy || s == Scenario::Predatorenzy;
}

// The hunter's start values ("hunter.hk", or the defaults when it is absent).
struct HunterSpec {
    platform::Colour BodyColor = 8421504;
    platform::Colour WingColor = 0;
    int32_t Size = 42;
    int32_t Speed = 123;
};
// The ranges of the frenzy window's hunter bars; values from a file are kept
// within them.
inline constexpr int32_t MinHunterSize = 20, MaxHunterSize = 180;
inline constexpr int32_t MinHunterSpeed = 1, MaxHunterSpeed = 200;
HunterSpec ClampedHunter(HunterSpec spec);

struct Hunter {
    DxBird Body; // position, velocity, flap and screen points
    platform::Colour BodyColor = 8421504;
    platform::Colour WingColor = 0;
    BodySizes Sizes = BodySizesOf(42);
    bool OnScreen = false;
};

// The counts of one frame, as the status bar and the command line show them.
struct FrameCounts {
    int InPie = 0;
    int Grounded = 0;
    int Flying = 0;
};

// The smallest canvas the flock draws on.
inline constexpr int MinCanvasSide = 100;

class DxEngine {
public:
    explicit DxEngine(platform::Random& random) : random_(random) {}

    DxBirdParams Params;

    // The drawing surface's size; a canvas, when attached, must have it.
    int CanvasWidth = 404;
    int CanvasHeight = 400;
    // The run the engine flies in. Its stop request is the engine's: a frame
    // that catches the last prey or counts too many crashes asks it to stop,
    // Cancel and SetBirdsDefault stop it, and the jolt and the bird count act
    // only while it goes. Without one, a started scenario flies until it ends
    // by itself or Cancel.
    void AttachSession(platform::RunSession* session) { session_ = session; }
    // A scenario is started and its run goes on (no stop asked for).
    bool Flying() const;
    // The run has ended by itself: every prey caught, or too many crashes.
    bool Ended() const { return AllCaught || CrashCount > MaxCrashes; }
    int CrashCount = 0;
    bool AttackMark = false;
    Scenario Running = Scenario::None;

    // Where the frames are drawn; nothing is drawn without one.
    void AttachCanvas(platform::Canvas* canvas) { canvas_ = canvas; }

    // --- the birds
    FlatBirds Flat;
    std::vector<DxBird> Birds; // Centers inn
    std::vector<DxFlockRecord> Flocks;
    std::vector<std::vector<DxBird>> FrenzyBirds; // one array per flock
    int FrenzyBirdTotal() const;
    std::vector<Obstacle> Obstacles;
    Vector3 Food;
    bool FoodShown() const { return Running == Scenario::FeedRenzy; }
    Vector3 FoodPull;
    Hunter TheHunter;
    bool HunterFlies() const { return Running == Scenario::Predatorenzy; }
    ShadeTable Shades = GreyRamp();
    int32_t SoftGround() const { return 4 * (CanvasHeight / 5); }

    // --- start-ups; each leaves the engine running its scenario
    void BirdseyeStartup();
    void MazepoleStartup();
    void CentersinnStartup();
    // Fly renzy and Feed renzy over the flocks already in `Flocks`.
    void FrilightStartup();
    void FeedrenzyStartup();
    void PredrenzyStartup(const HunterSpec& hunter);
    // Sets `Flocks` (and their empty bird arrays) from loaded parameter sets;
    // flocks without birds are skipped, sizes kept within the size bar.
    void SetFrenzyFlocks(const std::vector<DxBirdParams>& flocks);

    // --- during a run
    // One frame of the running scenario, drawn when a canvas is attached.
    FrameCounts Frame();
    // The "!" button: shakes every flat bird while a flat scenario runs.
    void FranticJolt();
    // The count button's effect: the running scenario's own arrays grow (new
    // birds placed as at its start) or shrink; `Params.BirdCount` takes `n`.
    void SetBirdCount(int32_t n);
    // The "Freeze Frame" button: stops and empties every array.
    void Cancel();
    // Stopped with everything emptied and the parameters back to the defaults.
    void SetBirdsDefault();

    // "0  birds in the pi 0 grounded 20 flying"
    static std::string CountsText(const FrameCounts& counts);
    // " Crashed: 3"
    std::string CrashText() const;
    // Too many degenerate projections: the loop ends.
    static constexpr int MaxCrashes = 10;
    // Every prey of a Predatorenzy run is caught.
    bool AllCaught = false;

    // The state after a frame, one line per bird, every real with 17 significant digits:
    //   flat birds  "x y vx vy"
    //   3-D birds   "flock bird x y z vx vy vz flap flapUp perched perchTimer
    //                feeding feedTimer prey onScreen" (Centers inn is flock 0)
    // then "hunter x y z vx vy vz" while a hunter flies and "food x y z"
    // while food is shown.
    std::string Dump() const;

    Projection View() const { return Projection(CanvasWidth, CanvasHeight, Params.Scale); }

private:
    void Halt();
    platform::RunSession* session_ = nullptr;
    void StartFlat(Scenario s);
    void PlaceFlatBird(std::size_t i);
    void PlaceBird(DxBird& b, const BodySizes& sizes, const Projection& view);
    void StartFrenzyBirds(const Projection& view, bool prey);
    MoveContext ContextFor(const DxFlockRecord* flock, const FlockSums& sums, std::size_t flockSize,
                           const Projection& view);
    void RespawnHunter();
    void BoidSeek(const Projection& view);
    void DrawFlatBirds();

    platform::Random& random_;
    platform::Canvas* canvas_ = nullptr;
    FlockSums sums_;
};

} // namespace flock25d
