#pragma once

// The two steering models of the 2.5-D flock.
//
// Flat birds steer on a torus the size of the canvas from four neighbourhood
// rules (centring, copying, avoidance, view clearing). Three-dimensional birds
// add three corrections (towards the perceived centre, towards the perceived
// velocity, away from close neighbours), obey a speed limit, are pushed back
// at the walls of their box, land and perch, and beat their wings.

#include "flock25d/dx_params.h"
#include "flock25d/projection.h"
#include "platform/random.h"

#include <vector>

namespace flock25d {

// The parallel arrays of the flat birds.
struct FlatBirds {
    std::vector<double> X, Y, Vx, Vy, NewVx, NewVy;
    std::size_t Count() const { return X.size(); }
    void Resize(std::size_t n);
    void Clear() { Resize(0); }
};

// The flat model's parameters for one frame: angles turned into the cosines
// of half the view and avoid angles.
struct FlatRules {
    double MaxRadius = 0;
    double CosView = 0;
    double CosVisual = 0;
    double CentroidRadius = 0, CopyRadius = 0, AvoidRadius = 0, VisualRadius = 0;
    double CentroidWeight = 0, CopyWeight = 0, AvoidWeight = 0, VisualWeight = 0;
    double TurnMoment = 0, MinVelocity = 0;
};
FlatRules FlatRulesOf(const DxBirdParams& params);

// `DXComputeNewHeading`: NewVx[w], NewVy[w] from the old state of all birds.
// A bird whose heading is zero sees no neighbour and keeps its zero heading;
// a neighbour on the very same point is skipped.
void DXComputeNewHeading(FlatBirds& birds, std::size_t w, const FlatRules& rules);
// The heading, step and torus wrap of bird i (the drawing is the caller's).
void AdvanceFlatBird(FlatBirds& birds, std::size_t i, int32_t speed, int width, int height);

// The per-frame sums of a flock.
struct FlockSums {
    double X = 0, Y = 0, Z = 0, Vx = 0, Vy = 0, Vz = 0;
    void Add(const DxBird& b);
};

struct Vector3 {
    double x = 0, y = 0, z = 0;
};

// What one frame of three-dimensional movement needs besides the birds.
struct MoveContext {
    const FlockSums* Sums = nullptr;
    // N in the perceived centre and velocity: the flock's bird count.
    std::size_t FlockSize = 0;
    double CentroidWeight = 0, CopyWeight = 0, AvoidWeight = 0;
    int32_t AvoidRadius = 0;
    int32_t Speed = 0;
    int32_t Activity = 0;
    BodySizes Sizes;
    int Width = 0, Height = 0;
    int32_t SoftGround = 0;
    const Projection* View = nullptr;
    platform::Random* Random = nullptr;
    int* Crashes = nullptr;
    // Feeding flocks only.
    bool Feeds = false;
    Vector3 Food;
    double FeedWeight = 0;
    Vector3* FoodPull = nullptr; // Kf, kept from bird to bird
};

Vector3 BoidPerceiveCenter(const std::vector<DxBird>& birds, std::size_t i, const MoveContext& c);
Vector3 BoidAvVel(const std::vector<DxBird>& birds, std::size_t i, const MoveContext& c);
Vector3 BoidChillOut(const std::vector<DxBird>& birds, std::size_t i, const MoveContext& c);
// `BoidFeed`: the pull towards the food, or the start of a rest at it.
void BoidFeed(DxBird& bird, const MoveContext& c);

// `MoveBoid` / `MoveFBoid` (Feeds false) and `MoveFFBoid` (Feeds true): one
// frame of bird i, ending with its projection.
void MoveBoid(std::vector<DxBird>& birds, std::size_t i, const MoveContext& c);

// The wing beat between -range and +range.
void BeatWings(int32_t& flap, bool& flapUp, int32_t range);

} // namespace flock25d
