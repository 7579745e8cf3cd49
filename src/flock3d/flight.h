#pragma once

// The 3-D flock engine: flocks of birds in a box centred on the origin, the
// feeder at the origin, eight obstacles, and one hunter. Free of any window or
// scene type; the flock window copies positions into its scene after each frame
// and `vyre-cli flock3d` prints them.
//
// Birds are held by index (flock, bird) and never by reference: a birth appends
// to a flock in the middle of a frame.
//
// Random numbers come only from the Random given at construction, in this
// order (r(n) = an integer 0..n-1, f = a fraction in [0, 1)):
//   new bird     x r(EX) r(EX), y r(EY) r(EY), z r(EZ) r(EZ), velocity r(51)
//                three times, stamina r(Activity) r(Activity), AvoidReduction
//                r(Tenacity), VisualReduction r(Ferocity): 13 draws
//   obstacles    k = 0..7: r(EX div 2) r(EY div 2) r(EZ div 2)
//   hunter       r(EX) r(EX) r(EY) r(EY) r(EZ) r(EZ), velocity r(51) x 3
//   start-up     (the clock reseed, windows only) obstacles, hunter, then every
//                bird of every flock in order as a new bird
//   scatter      every bird: r(EX) r(EX) r(EY) r(EY) r(EX) r(EX), r(51) x 3
//   frame        per flock in order: the hunter's step (after a catch its
//                re-placing: r(EX) r(EY) r(EZ), r(51) x 3), then every living
//                bird in order: obstacle test when obstacles are shown (f, and
//                three f when an obstacle is nearer than 3), the glide sign f,
//                at the feeder (a birth's 13 draws, then r(Activity)
//                r(Activity)), six f per scanned bird for the flock pull (none
//                when the flock's FlockWeight is 0), one f per axis the bird
//                ends outside the box.

#include "flock3d/bird_file.h"
#include "flock3d/bird_grid.h"
#include "flock3d/bird_params.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Random;
} // namespace platform

namespace flock3d {

struct Bird {
    double X = 0, Y = 0, Z = 0;
    double Vx = 0, Vy = 0, Vz = 0;
    double NewVx = 0, NewVy = 0, NewVz = 0;
    int32_t AvoidReduction = 0;  // 0 .. Tenacity-1
    int32_t VisualReduction = 0; // 0 .. Ferocity-1
    int32_t FeedTimer = 0;       // steps still to sit at the feeder
    bool Alive = true;           // false once the hunter has caught it
    bool Feeding = false;        // sitting at the feeder
    double Stamina = 0;          // hungry at 5 or below
    double MatingEnergy = 0;
    // Position change of the bird's last step (the window turns the bird by it).
    double StepDx = 0, StepDy = 0, StepDz = 0;
};

struct Flock {
    BirdParams Params;
    std::vector<Bird> Birds; // always Params.BirdCount birds
};

struct Point3 {
    double X = 0, Y = 0, Z = 0;
};

struct Hunter {
    double X = 0, Y = 0, Z = 0;
    double Vx = 0, Vy = 0, Vz = 0;
    HunterFile Settings; // colours, Size, Speed, texture, as read from hunter.hk
};

// Half-sizes of the flying box (positive, world units).
struct Extents {
    int32_t X = 44, Y = 44, Z = 44;
};

struct BirdRef {
    int Flock = -1;
    int Bird = -1;
    bool Valid() const { return Flock >= 0 && Bird >= 0; }
};

// What one frame did, for the status bar, the scene and the command line.
struct FrameReport {
    int Hungry = 0; // birds that were hungry in this frame
    int Dead = 0;   // counted before the birds moved
    int Feeding = 0;
    int Flying = 0;
    int Births = 0;
    std::vector<int> GrownFlocks; // flocks that gained a bird, in birth order
    std::vector<BirdRef> Caught;  // birds the hunter caught, in order
    bool Ended = false;           // no bird is alive any more: the flight stops
    std::string Panel1;           // "Hungry: 3" or "All kkkilled20"
    std::string Panel2;           // "Dead: 0 Feeding: 2 Flying: 18"
};

class Flight {
public:
    explicit Flight(platform::Random& random) : random_(random) {}

    // --- state, read by the window and the command line -------------------
    std::vector<Flock> Flocks;
    int CurrentFlock = 0; // the flock the control panel shows
    int StepFlock = 0;    // the flock being stepped
    Extents Extent;
    int BirdTotal = 0; // birds at the start of the flight
    int HungryCount = 0;
    Point3 FeedVector; // shared by every hungry bird (see BoidFeed)
    std::array<Point3, 8> Obstacles{};
    Hunter TheHunter;
    BirdRef AttackTarget;
    bool HunterActive = false;
    bool Stopped = true;
    bool ObstaclesShown = false; // the window's "Display Obstacles on Screen"

    // --- ways of stepping, for checking and measuring ----------------------
    // The pull towards the flock averages draws six fractions per scanned
    // bird; with a FlockWeight of 0 they change nothing and are skipped.
    bool SkipWeightlessPull = true;
    // How a bird finds its neighbours. Every way gives the same bits; the plain
    // scan is kept to check the others.
    enum class ScanWay {
        Chosen,     // the grid where birds are spread out, else the vectorised scan
        Plain,      // every bird of the flock, one at a time
        Vectorised, // every bird of the flock, branch-free, two at a time
        Grid,       // only the birds of the grid cells around the bird, always
    };
    ScanWay Scan = ScanWay::Chosen;

    // --- commands ------------------------------------------------------------
    // One default flock (or `first` when given) as flock 0 with its birds.
    void SetDefault(const BirdParams& first = BirdParams{});
    // Appends a flock and grows it to its BirdCount; it becomes CurrentFlock.
    int AddFlock(const BirdParams& params);
    // Resizes flock f to n birds (n below 0 is 0, n above BirdRoom(f) is
    // BirdRoom(f)): new birds at the end, or birds cut from the end. Sets its
    // BirdCount.
    void BirdsMaker(int f, int n);
    // The most birds flock f may hold beside the birds of the other flocks
    // (MaxFlightBirds for all together); for f past the last flock, the room
    // left for a new one.
    int BirdRoom(int f) const;
    // Prepares every flock for a flight: flocks resized to their BirdCount
    // (cut where the flocks before them leave no room),
    // obstacles and hunter re-placed, every bird new; clears Stopped and
    // HunterActive. `reseed` reseeds the random source from the clock first.
    void BirdStartup(bool reseed);
    // Re-places every bird while a flight runs (nothing when Stopped).
    void Scatter();
    // Chooses the last living bird as target and toggles HunterActive.
    // Returns the status text "flock: bird"; empty when Stopped (ignored).
    std::string Attack();
    void PlaceObstacles();
    void PlaceHunter();
    // One frame over all flocks. Nothing moves when Stopped.
    FrameReport FrameStep();

    // The same frame in parts, for a window that answers its controls while
    // a long frame is made: StepSome steps birds until `enough` says so
    // (asked after every bird; none: to the end of the frame) and returns
    // true, with the frame's report in `report`, once the frame is whole.
    // Frames made in parts are bit for bit the frames FrameStep makes, when
    // nothing changes the flight between the parts. A change between parts
    // acts as it would between frames for the birds still to step; a flock
    // cut short ends its part of the frame where it now ends.
    bool StepSome(FrameReport& report, const std::function<bool()>& enough = {});
    // A frame is begun and not yet whole.
    bool FrameGoing() const { return part_.Going; }
    // The frame begun is left where it is: the birds stepped keep their
    // step, the others wait for the next frame.
    void DropFrame() { part_ = {}; }

    // --- the parts of a frame, public for tests ----------------------------
    void DXComputeNewHeading(int b); // bird b of StepFlock
    void BoidFeed(int b);
    void BoidCheckCollision(int b);
    // One hunter step towards AttackTarget; true when it caught the target.
    bool BoidSeek();
    void ComputeFlockAverage(int f, FrameReport* counts);

    // Birds were changed from outside (a loaded state): the scan's copy of
    // them is stale, and a frame begun in parts is dropped.
    void BirdsChanged()
    {
        CopiesStale();
        DropFrame();
    }
    // The random numbers from here on start again at `seed` (a draws stream
    // goes on with its draws).
    void RestartRandom(uint64_t seed);
    // Draws a seed (0..2147483646) from the flight's numbers and starts them
    // again at it, so that what follows can be started again elsewhere;
    // nothing for a draws stream, which cannot be started again.
    std::optional<uint32_t> RestartRandomAtDrawnSeed();

    int TotalBirds() const;
    int AliveBirds() const;

private:
    void NewBird(Bird& bird, const BirdParams& p);
    void ScanPlain(int b, struct Sums& sums);
    void ScanFast(int b, struct Sums& sums);
    bool ScanNear(int b, struct Sums& sums); // false: the grid does not pay for this bird
    void CopiesStale()
    {
        scratchFlock_ = -1;
        gridFlock_ = -1;
    }
    void SyncScratch(int b);
    void EnsureScratch(); // the copy of StepFlock, made when stale

    platform::Random& random_;
    FrameReport* report_ = nullptr; // the frame being stepped, when any

    // Where the frame being made in parts has got to.
    struct FramePart {
        bool Going = false;
        int Flock = 0; // the flock being stepped
        int Bird = -1; // the next bird of it; -1: the flock's pass is not begun
        int Birds = 0; // the flock's birds when its pass began (births wait)
        FrameReport Report;
    };
    FramePart part_;

    // Structure-of-arrays copy of StepFlock's positions and velocities for the
    // vectorised scan; kept in step with the birds during a flock's pass.
    int scratchFlock_ = -1;
    std::vector<double> xs_, ys_, zs_, vxs_, vys_, vzs_, dist_, cx_, cy_, cz_, px_, py_, pz_;
    std::vector<int> avoided_, blocking_; // indices, one spare slot for the branch-free append

    // The grid over StepFlock's birds, kept in step with them like the copy above.
    int gridFlock_ = -1;
    double gridReach_ = 0;
    BirdGrid grid_;
    // The birds a grid scan keeps, in index order, with what it measured.
    struct Kept {
        int Index;
        double Distance, CosA;
    };
    std::vector<Kept> kept_;
};

// The follower camera after a catch of bird `caught` of the followed flock:
// the new follow index, or -1 when following stops (the followed bird was 0 or
// 1). Indices other than the caught bird are kept.
int FollowAfterCatch(int followIndex, int caught);

} // namespace flock3d
