/*
 * Simulates a flight of several flocks: starting birds, obstacles and a hunter from one random
 * stream, then each frame stepping every living bird's heading from its flock's neighbours,
 * feeding, births and the hunter's chase. StepSome walks flocks and then birds, and can stop after
 * any bird and resume from part_. A bird's neighbour sums come from one of three scans that add
 * the same terms in the same order: the plain loop, a vectorised scan of a copy of the flock's
 * positions and velocities, and a scan through the grid. That copy and the grid are updated after
 * each bird moves. Every random draw sits in its own statement, so a run with the same seed
 * replays.
 */
#include "flock3d/flight.h"

#include "platform/random.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace flock3d {

// One bird's neighbour sums. C holds offsets to the neighbours counted for the centroid, P their
// velocities, A unit vectors pointing away from avoided neighbours, and S the sideways steps in x
// and y.
struct Sums {
    double Cx = 0, Cy = 0, Cz = 0; // centroid
    double Px = 0, Py = 0, Pz = 0; // copy
    double Ax = 0, Ay = 0, Az = 0; // avoid
    double Sx = 0, Sy = 0;         // visual (no z part)
    int N = 0;                     // neighbours counted for the centroid
};

namespace {

// The per-bird constants of one step's scan.
struct ScanLimits {
    // Every other limit lies within this one, so a bird farther away than this counts in no sum.
    double Reach; // R: the largest radius
    double CosView;
    double CosAvoid;
    double Inner;       // L: inner limit of centroid and copy
    double AvoidReach;  // AvoidRadius - AvoidReduction
    double VisualReach; // VisualRadius - VisualReduction / Randomosity
};

// Example: a ViewAngle of 270 degrees gives CosView = cos 135° ≈ -0.707, so neighbours up to 135°
// off the heading are seen. With AvoidRadius 35, AvoidReduction 6 and Randomosity 2, Inner is 32
// and AvoidReach is 29.
ScanLimits LimitsFor(const BirdParams& p, const Bird& b)
{
    ScanLimits l;
    l.Reach = std::max({p.VisualRadius, p.CopyRadius, p.CentroidRadius, p.AvoidRadius});
    l.CosView = std::cos(p.ViewAngle / 2);
    l.CosAvoid = std::cos(p.AvoidAngle / 2);
    l.Inner = p.AvoidRadius - static_cast<double>(b.AvoidReduction) / p.Randomosity;
    l.AvoidReach = p.AvoidRadius - b.AvoidReduction;
    l.VisualReach = p.VisualRadius - static_cast<double>(b.VisualReduction) / p.Randomosity;
    return l;
}

constexpr double FarAway = 1e11;
// Neighbours handled per block of the vectorised scan.
constexpr int ScanBlock = 256;

} // namespace

// ------------------------------------------------------------------ birds

void Flight::NewBird(Bird& bird, const BirdParams& p)
{
    // Every draw in its own statement: the order is part of the replay.
    bird.X = random_.next(Extent.X);
    // Each coordinate is the difference of two draws from the same range, so the start spreads
    // symmetrically about 0.
    bird.X -= random_.next(Extent.X);
    bird.Y = random_.next(Extent.Y);
    bird.Y -= random_.next(Extent.Y);
    bird.Z = random_.next(Extent.Z);
    bird.Z -= random_.next(Extent.Z);
    bird.Vx = random_.next(51) - 25;
    bird.Vy = random_.next(51) - 25;
    bird.Vz = random_.next(51) - 25;
    bird.NewVx = bird.NewVy = bird.NewVz = 0;
    bird.Alive = true;
    bird.Feeding = false;
    bird.FeedTimer = 0;
    // The two draws are in separate statements because the order in which the operands of one
    // product are evaluated is unspecified, which would break the replay.
    const int32_t first = random_.next(p.Activity);
    const int32_t second = random_.next(p.Activity);
    bird.Stamina = static_cast<double>(first) * second + p.Activity;
    bird.MatingEnergy = 0;
    // These per-bird draws shrink this bird's avoid and visual reach in LimitsFor.
    bird.AvoidReduction = random_.next(p.Tenacity);
    bird.VisualReduction = random_.next(p.Ferocity);
    bird.StepDx = bird.StepDy = bird.StepDz = 0;
}

// Afterwards the flight holds exactly one flock, built from `first`, and that flock is the current
// one.
void Flight::SetDefault(const BirdParams& first)
{
    Flocks.clear();
    CopiesStale();
    CurrentFlock = 0;
    AddFlock(first);
}

int Flight::AddFlock(const BirdParams& params)
{
    // The wanted count is set aside and BirdCount zeroed. BirdsMaker then makes as many birds as
    // the flight has room for and writes back the count it made.
    Flocks.push_back(Flock{params, {}});
    const int f = static_cast<int>(Flocks.size()) - 1;
    const int32_t count = params.BirdCount;
    Flocks[f].Params.BirdCount = 0;
    BirdsMaker(f, count);
    CurrentFlock = f;
    return f;
}

void Flight::BirdsMaker(int f, int n)
{
    if (f < 0 || f >= static_cast<int>(Flocks.size()))
        return;
    // The count is kept between 0 and the room left by the other flocks. Growing draws each new
    // bird through NewBird, and shrinking drops the highest indices.
    n = std::clamp(n, 0, BirdRoom(f));
    Flock& flock = Flocks[f];
    const int c = static_cast<int>(flock.Birds.size());
    if (n > c) {
        flock.Birds.resize(static_cast<std::size_t>(n));
        for (int i = c; i < n; ++i)
            NewBird(Flocks[f].Birds[i], Flocks[f].Params);
    } else if (n < c) {
        flock.Birds.resize(static_cast<std::size_t>(n));
    }
    flock.Params.BirdCount = n;
    // Only a flock whose copy or grid is held needs those copies rebuilt.
    if (f == scratchFlock_ || f == gridFlock_)
        CopiesStale();
}

int Flight::BirdRoom(int f) const
{
    int others = 0;
    for (int g = 0; g < static_cast<int>(Flocks.size()); ++g)
        if (g != f)
            others += static_cast<int>(Flocks[g].Birds.size());
    // Example: with the cap at 10000 and the other flocks holding 9990 birds, this flock may hold
    // 10 at most.
    return std::max(MaxFlightBirds - others, 0);
}

int Flight::TotalBirds() const
{
    int total = 0;
    for (const auto& flock : Flocks)
        total += static_cast<int>(flock.Birds.size());
    return total;
}

int Flight::AliveBirds() const
{
    int alive = 0;
    for (const auto& flock : Flocks)
        for (const auto& bird : flock.Birds)
            alive += bird.Alive ? 1 : 0;
    return alive;
}

// --------------------------------------------------------------- start-up

void Flight::PlaceObstacles()
{
    // The bits of k pick the signs, one obstacle per octant. Example: k = 5 (binary 101) makes x
    // and z negative and keeps y positive.
    for (int k = 0; k < 8; ++k) {
        Point3& o = Obstacles[k];
        o.X = random_.next(Extent.X / 2);
        o.Y = random_.next(Extent.Y / 2);
        o.Z = random_.next(Extent.Z / 2);
        if (k & 1)
            o.X = -o.X;
        if (k & 2)
            o.Y = -o.Y;
        if (k & 4)
            o.Z = -o.Z;
    }
}

void Flight::PlaceHunter()
{
    Hunter& h = TheHunter;
    h.X = random_.next(Extent.X);
    h.X -= random_.next(Extent.X);
    h.Y = random_.next(Extent.Y);
    h.Y -= random_.next(Extent.Y);
    h.Z = random_.next(Extent.Z);
    h.Z -= random_.next(Extent.Z);
    h.Vx = random_.next(51) - 25;
    h.Vy = random_.next(51) - 25;
    h.Vz = random_.next(51) - 25;
}

void Flight::RestartRandom(uint64_t seed)
{
    // A start at the seed: a seeded stream still goes back to its own seed at
    // its next plain start.
    random_.seedNextStart(seed);
    random_.reseedFromClock();
}

// A stream that replays recorded draws gives no seed. Otherwise the seed is itself drawn from the
// stream, so a replayed run draws the same one.
std::optional<uint32_t> Flight::RestartRandomAtDrawnSeed()
{
    if (random_.fromDraws())
        return std::nullopt;
    const auto seed = static_cast<uint32_t>(random_.next(2147483647));
    RestartRandom(seed);
    return seed;
}

void Flight::BirdStartup(bool reseed)
{
    if (reseed)
        random_.reseedFromClock();
    // Obstacles, then the hunter, then the birds: this order of draws is part of the replay.
    part_ = {};
    HunterActive = false;
    PlaceObstacles();
    PlaceHunter();
    BirdTotal = 0;
    for (int f = 0; f < static_cast<int>(Flocks.size()); ++f) {
        StepFlock = f;
        Flock& flock = Flocks[f];
        // A count typed into the panel and not yet made: the flock follows it now.
        const int n = std::clamp(flock.Params.BirdCount, 0, std::max(MaxFlightBirds - BirdTotal, 0));
        flock.Birds.resize(static_cast<std::size_t>(n));
        flock.Params.BirdCount = n;
        BirdTotal += n;
        // Every bird is redrawn, old ones included.
        for (Bird& bird : flock.Birds)
            NewBird(bird, flock.Params);
    }
    CopiesStale();
    if (CurrentFlock >= static_cast<int>(Flocks.size()))
        CurrentFlock = 0;
    Stopped = false;
}

void Flight::Scatter()
{
    // Only positions and velocities are redrawn; stamina, feeding state and whether a bird is
    // alive stay as they were.
    if (Stopped)
        return;
    BirdTotal = 0;
    for (auto& flock : Flocks)
        BirdTotal += flock.Params.BirdCount;
    for (auto& flock : Flocks)
        for (Bird& bird : flock.Birds) {
            bird.X = random_.next(Extent.X);
            bird.X -= random_.next(Extent.X);
            bird.Y = random_.next(Extent.Y);
            bird.Y -= random_.next(Extent.Y);
            // z from the x half-size, as the program always did
            bird.Z = random_.next(Extent.X);
            bird.Z -= random_.next(Extent.X);
            bird.Vx = random_.next(51) - 25;
            bird.Vy = random_.next(51) - 25;
            bird.Vz = random_.next(51) - 25;
        }
    CopiesStale();
}

// ----------------------------------------------------------------- hunter

std::string Flight::Attack()
{
    if (Stopped)
        return {};
    // The loop keeps overwriting the target, so it ends on the living bird with the highest index
    // in the highest flock. When none is alive, the target stays the default BirdRef.
    AttackTarget = BirdRef{};
    for (int f = 0; f < static_cast<int>(Flocks.size()); ++f)
        for (int b = 0; b < static_cast<int>(Flocks[f].Birds.size()); ++b)
            if (Flocks[f].Birds[b].Alive)
                AttackTarget = BirdRef{f, b};
    // Each call toggles the hunter, so a second call stops the chase.
    HunterActive = !HunterActive;
    return std::to_string(AttackTarget.Flock) + ": " + std::to_string(AttackTarget.Bird);
}

bool Flight::BoidSeek()
{
    // The target's flock or bird may be gone since Attack chose it; then the hunter does not move.
    if (!AttackTarget.Valid() || AttackTarget.Flock >= static_cast<int>(Flocks.size()) ||
        AttackTarget.Bird >= static_cast<int>(Flocks[AttackTarget.Flock].Birds.size()))
        return false;
    Hunter& h = TheHunter;
    // g is both the pull toward the target and the hunter's top speed. c is the half-width of the
    // cube the hunter must reach.
    const double g = h.Settings.Speed / 100.0;
    const double c = h.Settings.Size / 100.0;
    Bird& t = Flocks[AttackTarget.Flock].Birds[AttackTarget.Bird];
    h.Vx += g * (t.X - h.X);
    h.Vy += g * (t.Y - h.Y);
    h.Vz += g * (t.Z - h.Z);
    const double speed = std::sqrt(h.Vx * h.Vx + h.Vy * h.Vy + h.Vz * h.Vz);
    // A velocity longer than g is scaled back to length g.
    if (speed > g) {
        h.Vx = h.Vx * (g / speed);
        h.Vy = h.Vy * (g / speed);
        h.Vz = h.Vz * (g / speed);
    }
    h.X += h.Vx;
    h.Y += h.Vy;
    h.Z += h.Vz;
    const double ex = (h.X - t.X) / c, ey = (h.Y - t.Y) / c, ez = (h.Z - t.Z) / c;
    // The catch test is per axis, a cube rather than a sphere. Example: c = 0.5 and offsets of
    // 0.3, -0.4 and 0.2 give values all below 1 in size, which counts as a catch.
    if (!(std::fabs(ex) < 1 && std::fabs(ey) < 1 && std::fabs(ez) < 1))
        return false;
    HunterActive = false;
    // The caught bird is parked at the positive corner of the box with no velocity. It stays in
    // the flock.
    t.Alive = false;
    t.X = Extent.X;
    t.Y = Extent.Y;
    t.Z = Extent.Z;
    t.Vx = t.Vy = t.Vz = 0;
    t.StepDx = t.StepDy = t.StepDz = 0;
    if (AttackTarget.Flock == scratchFlock_ || AttackTarget.Flock == gridFlock_)
        CopiesStale();
    // The hunter restarts from one draw per axis minus the extent, unlike the two-draw start of
    // PlaceHunter.
    h.X = random_.next(Extent.X) - Extent.X;
    h.Y = random_.next(Extent.Y) - Extent.Y;
    h.Z = random_.next(Extent.Z) - Extent.Z;
    h.Vx = random_.next(51) - 25;
    h.Vy = random_.next(51) - 25;
    h.Vz = random_.next(51) - 25;
    return true;
}

int FollowAfterCatch(int followIndex, int caught)
{
    // Only a follow of the caught bird moves. Example: following 5 when 5 is caught gives 4, and
    // following 1 when 1 is caught gives -1.
    if (followIndex != caught)
        return followIndex;
    if (caught <= 1)
        return -1;
    return followIndex - 1;
}

// ---------------------------------------------------------------- feeding

void Flight::BoidFeed(int b)
{
    const int f = StepFlock;
    const BirdParams& p = Flocks[f].Params;
    Bird& bird = Flocks[f].Birds[b];
    const double dx = 0 - bird.X, dy = 0 - bird.Y, dz = 0 - bird.Z;
    // The food sits at the origin, and a bird within 2 on every axis is at it. It then sits for
    // Activity frames and gains Sexy towards mating.
    if (std::fabs(dx) < 2 && std::fabs(dy) < 2 && std::fabs(dz) < 2) {
        bird.Feeding = true;
        bird.FeedTimer = p.Activity;
        bird.MatingEnergy += p.Sexy;
        if (bird.MatingEnergy > p.Energy) {
            bird.MatingEnergy = 0;
            // One more bird is asked for. BirdsMaker adds none when the flight is full, yet the
            // birth is counted either way.
            BirdsMaker(f, static_cast<int>(Flocks[f].Birds.size()) + 1);
            if (report_) {
                ++report_->Births;
                report_->GrownFlocks.push_back(f);
            }
        }
        // The birth may have moved the flock's birds: look the bird up again.
        Bird& fed = Flocks[f].Birds[b];
        const BirdParams& q = Flocks[f].Params;
        // Stamina is redrawn from the flock's parameters as they stand after any birth.
        const int32_t first = random_.next(q.Activity);
        const int32_t second = random_.next(q.Activity);
        fed.Stamina = static_cast<double>(first) * second + q.Activity;
        return;
    }
    // The steering vector points toward the food and cancels the current velocity. Example: Speed
    // 0.35, Size 34 and Feed 0.38 give a gain of about 0.027.
    const double gain = p.Speed / (p.Size * p.Feed);
    FeedVector.X = dx * gain - bird.Vx;
    FeedVector.Y = dy * gain - bird.Vy;
    FeedVector.Z = dz * gain - bird.Vz;
}

void Flight::BoidCheckCollision(int b)
{
    Bird& bird = Flocks[StepFlock].Birds[b];
    // The sign is drawn on every call, even when no obstacle is near. The three fractions are
    // drawn only for a near one, and all three share that sign.
    const double s = random_.fraction() > 0.5 ? -1.0 : 1.0;
    double dmin = FarAway;
    for (const Point3& o : Obstacles) {
        const double dx = bird.X - o.X, dy = bird.Y - o.Y, dz = bird.Z - o.Z;
        dmin = std::min(dmin, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    if (dmin < 3) {
        const double r1 = random_.fraction();
        const double r2 = random_.fraction();
        const double r3 = random_.fraction();
        bird.Vx -= s * r1;
        bird.Vy -= s * r2;
        bird.Vz -= s * r3;
    }
}

// --------------------------------------------------------------- steering

namespace {

// Step 7h: a neighbour j at distance d (U = pb - pj, |U| = d, never 0 here:
// a neighbour at distance 0 is not visible).
inline void AddAvoid(const Bird& b, double jx, double jy, double jz, double d, Sums& s)
{
    s.Ax += (b.X - jx) / d;
    s.Ay += (b.Y - jy) / d;
    s.Az += (b.Z - jz) / d;
}

// Step 7i: the sideways step out of a neighbour that blocks the view.
inline void AddVisual(const Bird& b, double jx, double jy, Sums& s)
{
    const double dx = b.X - jx, dy = b.Y - jy;
    double sx = 0, sy = 0;
    // (sx, sy) is the unit vector in the xy-plane that is perpendicular to (dx, dy), since dx·sx +
    // dy·sy = 0. Example: dx = dy = 1 gives (0.707, -0.707).
    if (dx != 0 && dy != 0) {
        const double q = dy / dx;
        const double q2 = q * q;
        // a steep line: q squared overflows and the unit side vector is (1, ...)
        sx = q2 <= std::numeric_limits<double>::max() ? std::sqrt(q2 / (q2 + 1)) : 1.0;
        sy = -dx * sx / dy;
    } else if (dy == 0 && dx != 0) {
        sx = 1;
    } else if (dx == 0 && dy != 0) {
        sy = 1;
    }
    // The side vector is turned to point the way the bird heads in x and y. A dot product of
    // exactly 0 leaves it as it is.
    if (b.Vx * sx + b.Vy * sy < 0) {
        sx = -sx;
        sy = -sy;
    }
    // When dx and dy are both 0, the side vector stays (0, 0) and nothing is added.
    double wx = dx + sx, wy = dy + sy;
    const double h = std::sqrt(dx * dx + dy * dy);
    if (h != 0) {
        wx /= h;
        wy /= h;
    }
    s.Sx += wx;
    s.Sy += wy;
}

// Steps 7e..7i for one visible neighbour j of b at distance d (T = pj - pb).
inline void AddNeighbour(const BirdParams& p, const ScanLimits& l, const Bird& b, double jx, double jy, double jz,
                         double jvx, double jvy, double jvz, double d, double cosA, Sums& s)
{
    // Centroid and copy count only neighbours strictly beyond Inner. Avoid counts only those
    // within AvoidReach. Visual counts only those within half of AvoidAngle of the heading.
    if (d <= p.CentroidRadius && d > l.Inner) {
        s.Cx += jx - b.X;
        s.Cy += jy - b.Y;
        s.Cz += jz - b.Z;
        ++s.N;
    }
    if (d <= p.CopyRadius && d > l.Inner) {
        s.Px += jvx;
        s.Py += jvy;
        s.Pz += jvz;
    }
    if (d <= l.AvoidReach)
        AddAvoid(b, jx, jy, jz, d, s);
    if (d <= l.VisualReach && cosA > l.CosAvoid)
        AddVisual(b, jx, jy, s);
}

inline void LimitLength(double& x, double& y, double& z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    // A vector of length 1 or less is left unchanged.
    if (length > 1) {
        x /= length;
        y /= length;
        z /= length;
    }
}

} // namespace

void Flight::ScanPlain(int b, Sums& s)
{
    Flock& flock = Flocks[StepFlock];
    const BirdParams& p = flock.Params;
    const int n = static_cast<int>(flock.Birds.size());
    // The pull draws six fractions even when FlockWeight is 0. Skipping it then saves draws, at
    // the cost of a different random stream.
    const bool pull = p.FlockWeight != 0 || !SkipWeightlessPull;
    const ScanLimits l = LimitsFor(p, flock.Birds[b]);
    // The pull runs for every j, the bird's own index included. It moves the bird's position and
    // velocity during the scan, so each later distance uses the moved bird, and it consumes 6n
    // draws.
    for (int j = 0; j < n; ++j) {
        Bird& me = flock.Birds[b];
        if (pull) {
            double* values[6] = {&me.X, &me.Y, &me.Z, &me.Vx, &me.Vy, &me.Vz};
            for (int k = 0; k < 6; ++k) {
                const double r = random_.fraction();
                *values[k] += p.FlockWeight * (p.FlockAverage[k] - *values[k]) * r;
            }
        }
        if (j == b)
            continue;
        const Bird& other = flock.Birds[j];
        const double tx = other.X - me.X, ty = other.Y - me.Y, tz = other.Z - me.Z;
        const double d = std::sqrt(tx * tx + ty * ty + tz * tz);
        if (d > l.Reach || d >= FarAway)
            continue;
        const double vlength = std::sqrt(me.Vx * me.Vx + me.Vy * me.Vy + me.Vz * me.Vz);
        // A neighbour at the bird's own place, or a bird with no heading, gives no angle, so no
        // neighbour is seen.
        if (d == 0 || vlength == 0)
            continue;
        const double cosA = (tx * me.Vx + ty * me.Vy + tz * me.Vz) / (d * vlength);
        if (cosA < l.CosView)
            continue;
        AddNeighbour(p, l, me, other.X, other.Y, other.Z, other.Vx, other.Vy, other.Vz, d, cosA, s);
    }
}

void Flight::SyncScratch(int b)
{
    const Bird& bird = Flocks[StepFlock].Birds[b];
    // xs_ and the other five arrays hold the flock's positions and velocities as separate arrays
    // for ScanFast and ScanNear. Each move copies the bird back into them.
    xs_[b] = bird.X;
    ys_[b] = bird.Y;
    zs_[b] = bird.Z;
    vxs_[b] = bird.Vx;
    vys_[b] = bird.Vy;
    vzs_[b] = bird.Vz;
}

void Flight::EnsureScratch()
{
    const int n = static_cast<int>(Flocks[StepFlock].Birds.size());
    // The copy is rebuilt in full only when it was made for another flock or for a different
    // count.
    if (scratchFlock_ == StepFlock && static_cast<int>(xs_.size()) == n)
        return;
    for (auto* v : {&xs_, &ys_, &zs_, &vxs_, &vys_, &vzs_, &dist_})
        v->resize(static_cast<std::size_t>(n));
    // Per-block term buffers, indexed by the bird's offset within its block.
    for (auto* v : {&cx_, &cy_, &cz_, &px_, &py_, &pz_})
        v->resize(ScanBlock);
    avoided_.resize(static_cast<std::size_t>(n) + 1);
    blocking_.resize(static_cast<std::size_t>(n) + 1);
    scratchFlock_ = StepFlock;
    for (int j = 0; j < n; ++j)
        SyncScratch(j);
}

void Flight::ScanFast(int b, Sums& s)
{
    Flock& flock = Flocks[StepFlock];
    const BirdParams& p = flock.Params;
    const int n = static_cast<int>(flock.Birds.size());
    EnsureScratch();
    SyncScratch(b); // its own distance must come out 0
    const Bird& me = flock.Birds[b];
    const ScanLimits l = LimitsFor(p, me);
    const double bx = me.X, by = me.Y, bz = me.Z;
    const double bvx = me.Vx, bvy = me.Vy, bvz = me.Vz;
    const double vlength = std::sqrt(bvx * bvx + bvy * bvy + bvz * bvz);
    // The plain scan skips every neighbour of a bird with no heading, so leaving the sums
    // untouched gives the same result.
    if (vlength == 0)
        return; // no neighbour is visible to a bird without a heading

    // Pass 1, branch-free over a block of the flock and by the same operations as
    // the plain scan: which neighbours are visible, what they add to the
    // centroid and copy sums, and whether they are avoided or block the view.
    // A term that does not count is -0.0, which leaves any sum as it is.
    const double* x = xs_.data();
    const double* y = ys_.data();
    const double* z = zs_.data();
    const double* vx = vxs_.data();
    const double* vy = vys_.data();
    const double* vz = vzs_.data();
    double* dist = dist_.data();
    double *cx = cx_.data(), *cy = cy_.data(), *cz = cz_.data();
    double *px = px_.data(), *py = py_.data(), *pz = pz_.data();
    int* avoided = avoided_.data();
    int* blocking = blocking_.data();
    int na = 0, nv = 0, counted = 0;
    const double centroidRadius = p.CentroidRadius, copyRadius = p.CopyRadius;
    double sCx = s.Cx, sCy = s.Cy, sCz = s.Cz, sPx = s.Px, sPy = s.Py, sPz = s.Pz;
#if defined(__SSE2__)
    const __m128d BX = _mm_set1_pd(bx), BY = _mm_set1_pd(by), BZ = _mm_set1_pd(bz);
    const __m128d BVX = _mm_set1_pd(bvx), BVY = _mm_set1_pd(bvy), BVZ = _mm_set1_pd(bvz);
    const __m128d VL = _mm_set1_pd(vlength), R = _mm_set1_pd(l.Reach), FAR = _mm_set1_pd(FarAway);
    const __m128d ZERO = _mm_setzero_pd(), NEGZERO = _mm_set1_pd(-0.0);
    const __m128d CV = _mm_set1_pd(l.CosView), CAV = _mm_set1_pd(l.CosAvoid), IN = _mm_set1_pd(l.Inner);
    const __m128d CR = _mm_set1_pd(centroidRadius), PR = _mm_set1_pd(copyRadius);
    const __m128d AR = _mm_set1_pd(l.AvoidReach), VR = _mm_set1_pd(l.VisualReach);
    // pick keeps value where the mask is set and gives -0.0 elsewhere. A sum that starts at +0.0
    // stays +0.0 when -0.0 is added, so the skipped terms leave exactly the plain scan's bits.
    auto pick = [&](__m128d mask, __m128d value) {
        return _mm_or_pd(_mm_and_pd(mask, value), _mm_andnot_pd(mask, NEGZERO));
    };
#endif
    // The flock in blocks, so the terms of a block stay in the first-level cache
    // between the two passes.
    for (int start = 0; start < n; start += ScanBlock) {
        const int end = std::min(n, start + ScanBlock);
        int j = start;
#if defined(__SSE2__)
        for (; j + 2 <= end; j += 2) {
            const int t = j - start;
            const __m128d tx = _mm_sub_pd(_mm_loadu_pd(x + j), BX);
            const __m128d ty = _mm_sub_pd(_mm_loadu_pd(y + j), BY);
            const __m128d tz = _mm_sub_pd(_mm_loadu_pd(z + j), BZ);
            const __m128d d =
                _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(tx, tx), _mm_mul_pd(ty, ty)), _mm_mul_pd(tz, tz)));
            const __m128d dot = _mm_add_pd(_mm_add_pd(_mm_mul_pd(tx, BVX), _mm_mul_pd(ty, BVY)), _mm_mul_pd(tz, BVZ));
            const __m128d cosA = _mm_div_pd(dot, _mm_mul_pd(d, VL));
            __m128d visible = _mm_and_pd(_mm_cmple_pd(d, R), _mm_cmplt_pd(d, FAR));
            visible = _mm_and_pd(visible, _mm_cmpneq_pd(d, ZERO));
            // cmpnlt is also true for an angle that is not a number, as is the plain scan's !(cosA
            // < CosView).
            visible = _mm_and_pd(visible, _mm_cmpnlt_pd(cosA, CV));
            const __m128d innerOk = _mm_and_pd(visible, _mm_cmpgt_pd(d, IN));
            const __m128d centroid = _mm_and_pd(innerOk, _mm_cmple_pd(d, CR));
            const __m128d copy = _mm_and_pd(innerOk, _mm_cmple_pd(d, PR));
            const __m128d avoid = _mm_and_pd(visible, _mm_cmple_pd(d, AR));
            const __m128d view = _mm_and_pd(_mm_and_pd(visible, _mm_cmple_pd(d, VR)), _mm_cmpgt_pd(cosA, CAV));
            _mm_storeu_pd(dist + j, d);
            _mm_storeu_pd(cx + t, pick(centroid, tx));
            _mm_storeu_pd(cy + t, pick(centroid, ty));
            _mm_storeu_pd(cz + t, pick(centroid, tz));
            _mm_storeu_pd(px + t, pick(copy, _mm_loadu_pd(vx + j)));
            _mm_storeu_pd(py + t, pick(copy, _mm_loadu_pd(vy + j)));
            _mm_storeu_pd(pz + t, pick(copy, _mm_loadu_pd(vz + j)));
            // Bit 0 of each mask is bird j and bit 1 is bird j + 1. Each index is written at the
            // list's end but kept only when its bit advances the count. Example: a = 2 writes j,
            // does not advance, then writes j + 1 over it and advances once.
            const int a = _mm_movemask_pd(avoid), v = _mm_movemask_pd(view), c = _mm_movemask_pd(centroid);
            // Branch-free lists of the avoided and view-blocking neighbours, in order.
            avoided[na] = j;
            na += a & 1;
            avoided[na] = j + 1;
            na += a >> 1;
            blocking[nv] = j;
            nv += v & 1;
            blocking[nv] = j + 1;
            nv += v >> 1;
            counted += (c & 1) + (c >> 1);
        }
#endif
        // This handles the odd last bird of a block, or every bird when SSE2 is absent, with the
        // same tests as the SSE lanes.
        for (; j < end; ++j) {
            const int t = j - start;
            const double tx = x[j] - bx, ty = y[j] - by, tz = z[j] - bz;
            const double d = std::sqrt(tx * tx + ty * ty + tz * tz);
            const double cosA = (tx * bvx + ty * bvy + tz * bvz) / (d * vlength);
            const bool visible = d <= l.Reach && d < FarAway && d != 0 && !(cosA < l.CosView);
            const bool centroid = visible && d > l.Inner && d <= centroidRadius;
            const bool copy = visible && d > l.Inner && d <= copyRadius;
            dist[j] = d;
            cx[t] = centroid ? tx : -0.0;
            cy[t] = centroid ? ty : -0.0;
            cz[t] = centroid ? tz : -0.0;
            px[t] = copy ? vx[j] : -0.0;
            py[t] = copy ? vy[j] : -0.0;
            pz[t] = copy ? vz[j] : -0.0;
            avoided[na] = j;
            na += visible && d <= l.AvoidReach;
            blocking[nv] = j;
            nv += visible && d <= l.VisualReach && cosA > l.CosAvoid;
            counted += centroid;
        }
        // (The bird itself is never visible to itself: its distance is 0.)
        // Pass 2, in bird order so every sum adds up exactly as in the plain scan.
        for (int t = 0; t < end - start; ++t) {
            sCx += cx[t];
            sCy += cy[t];
            sCz += cz[t];
            sPx += px[t];
            sPy += py[t];
            sPz += pz[t];
        }
    }
    s.Cx = sCx;
    s.Cy = sCy;
    s.Cz = sCz;
    s.Px = sPx;
    s.Py = sPy;
    s.Pz = sPz;
    s.N += counted;
    // Avoid and visual sums are added after the centroid and copy sums. Each sum is touched by
    // only one kind of term, and each list is in index order, so every sum gets the plain scan's
    // terms in the plain scan's order.
    for (int i = 0; i < na; ++i) {
        const int k = avoided[i];
        // The distance from pass 1 is reused, so nothing is computed twice.
        AddAvoid(me, x[k], y[k], z[k], dist[k], s);
    }
    for (int i = 0; i < nv; ++i) {
        const int k = blocking[i];
        AddVisual(me, x[k], y[k], s);
    }
}

bool Flight::ScanNear(int b, Sums& s)
{
    Flock& flock = Flocks[StepFlock];
    const BirdParams& p = flock.Params;
    const int n = static_cast<int>(flock.Birds.size());
    const Bird& me = flock.Birds[b];
    const ScanLimits l = LimitsFor(p, me);
    // Only the Grid way builds a grid for a tight flock and skips the density check below.
    const bool always = Scan == ScanWay::Grid;
    // The grid is rebuilt when it belongs to another flock, counts a different number of birds, or
    // was built for another reach.
    if (gridFlock_ != StepFlock || grid_.Birds() != n || gridReach_ != l.Reach) {
        // A tight flock (every bird near every other) builds no grid.
        grid_.Build(flock.Birds, l.Reach, always);
        gridFlock_ = StepFlock;
        gridReach_ = l.Reach;
    }
    if (!grid_.Built())
        return false;
    // Where most of the flock is near, the vectorised scan of all of it is faster.
    if (!always && grid_.CountNear(me.X, me.Y, me.Z) * 4 > n)
        return false;
    const std::vector<int>& near = grid_.NearUnordered(me.X, me.Y, me.Z);
    // As the plain scan, over the birds near enough to count; the others read
    // from the flock's copy, which is kept current. Whether a bird counts and
    // its distance and angle depend on that bird alone, so the candidates are
    // tried in any order and only the few that count are put in index order
    // before they are added: the same terms in the same order as the plain scan.
    EnsureScratch();
    // Neighbours are read from the copy of the flock, while the bird itself is read from the
    // flock.
    const double* x = xs_.data();
    const double* y = ys_.data();
    const double* z = zs_.data();
    const double* vx = vxs_.data();
    const double* vy = vys_.data();
    const double* vz = vzs_.data();
    const double vlength = std::sqrt(me.Vx * me.Vx + me.Vy * me.Vy + me.Vz * me.Vz);
    kept_.clear();
    for (const int j : near) {
        if (j == b)
            continue;
        const double tx = x[j] - me.X, ty = y[j] - me.Y, tz = z[j] - me.Z;
        const double d = std::sqrt(tx * tx + ty * ty + tz * tz);
        if (d > l.Reach || d >= FarAway)
            continue;
        if (d == 0 || vlength == 0)
            continue;
        const double cosA = (tx * me.Vx + ty * me.Vy + tz * me.Vz) / (d * vlength);
        if (cosA < l.CosView)
            continue;
        // Distance and angle are kept so AddNeighbour need not compute them again.
        kept_.push_back({j, d, cosA});
    }
    // In index order (a bird is kept once, so the order is the plain scan's);
    // a loose flock keeps a hundred or more, too many to insert one by one.
    std::sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& c) { return a.Index < c.Index; });
    for (const Kept& k : kept_) {
        const int j = k.Index;
        AddNeighbour(p, l, me, x[j], y[j], z[j], vx[j], vy[j], vz[j], k.Distance, k.CosA, s);
    }
    return true;
}

void Flight::DXComputeNewHeading(int b)
{
    const int f = StepFlock;
    {
        Bird& bird = Flocks[f].Birds[b];
        // The step deltas are cleared first, so a feeding bird that returns early reports no
        // movement.
        bird.StepDx = bird.StepDy = bird.StepDz = 0;
        // 1. A feeding bird sits still and counts down.
        if (bird.Feeding && bird.FeedTimer > 0) {
            --bird.FeedTimer;
            return;
        }
    }
    // 2. Obstacles.
    if (ObstaclesShown)
        BoidCheckCollision(b);
    // 3. Glide sign.
    const double s = random_.fraction() > 0.5 ? -1.0 : 1.0;
    // 4, 5. Hunger.
    {
        Bird& bird = Flocks[f].Birds[b];
        bird.Feeding = false;
        // Example: Stamina 5.2 with Feed 0.38 drops to 4.82, and the bird is hungry on its next
        // step.
        if (bird.Stamina > 5) {
            bird.Stamina -= Flocks[f].Params.Feed;
        } else {
            ++HungryCount;
            if (report_)
                ++report_->Hungry;
            BoidFeed(b); // may append a bird to this flock
            // The bird is looked up again because a birth in BoidFeed can reallocate the flock's
            // birds.
            Bird& fed = Flocks[f].Birds[b];
            fed.Vx = FeedVector.X;
            fed.Vy = FeedVector.Y;
            fed.Vz = FeedVector.Z;
        }
    }
    // 6, 7. The scan over the flock (its size read after any birth).
    Sums sums;
    const BirdParams& p = Flocks[f].Params;
    const bool pull = p.FlockWeight != 0 || !SkipWeightlessPull;
    // The pull moves the bird while it scans, which only the plain scan follows, so any pull
    // forces it. The Vectorised way, or a grid scan that declines, uses ScanFast.
    if (Scan == ScanWay::Plain || pull)
        ScanPlain(b, sums);
    else if (Scan == ScanWay::Vectorised || !ScanNear(b, sums))
        ScanFast(b, sums);

    Bird& bird = Flocks[f].Birds[b];
    // 8. A single neighbour gives no centroid.
    if (sums.N < 2)
        sums.Cx = sums.Cy = sums.Cz = 0;
    // 9. No sum longer than 1.
    LimitLength(sums.Cx, sums.Cy, sums.Cz);
    LimitLength(sums.Px, sums.Py, sums.Pz);
    LimitLength(sums.Ax, sums.Ay, sums.Az);
    // The visual sum has no z part; a zero z lets the same limit work on its length in x and y.
    double sz = 0;
    LimitLength(sums.Sx, sums.Sy, sz);
    // 10. New velocity.
    const double keep = p.TurnMoment, turn = 1 - p.TurnMoment;
    bird.NewVx = keep * bird.Vx + turn * (p.CentroidWeight * sums.Cx + p.CopyWeight * sums.Px +
                                          p.AvoidWeight * sums.Ax + p.VisualWeight * sums.Sx);
    bird.NewVy = keep * bird.Vy + turn * (p.CentroidWeight * sums.Cy + p.CopyWeight * sums.Py +
                                          p.AvoidWeight * sums.Ay + p.VisualWeight * sums.Sy);
    bird.NewVz =
        keep * bird.Vz + turn * (p.CentroidWeight * sums.Cz + p.CopyWeight * sums.Pz + p.AvoidWeight * sums.Az);
    // 11. Speed band. A bird left without any speed glides on instead of
    // dividing by zero.
    const double sp = std::sqrt(bird.NewVx * bird.NewVx + bird.NewVy * bird.NewVy + bird.NewVz * bird.NewVz);
    // A slow bird is scaled up to MinVelocity and then nudged by Glide, with the same sign on all
    // three axes, so its speed need not equal MinVelocity exactly. A fast bird is scaled to
    // exactly Speed. Example: speed 0.7 with Speed 0.35 halves each part.
    if (sp < p.MinVelocity) {
        if (sp == 0) {
            bird.NewVx = bird.NewVy = bird.NewVz = s * p.Glide;
        } else {
            const double up = p.MinVelocity / sp;
            bird.NewVx = bird.NewVx * up + s * p.Glide;
            bird.NewVy = bird.NewVy * up + s * p.Glide;
            bird.NewVz = bird.NewVz * up + s * p.Glide;
        }
    } else if (sp > p.Speed) {
        const double down = p.Speed / sp;
        bird.NewVx *= down;
        bird.NewVy *= down;
        bird.NewVz *= down;
    }
    // 12. Move.
    bird.Vx = bird.NewVx;
    bird.Vy = bird.NewVy;
    bird.Vz = bird.NewVz;
    bird.X += bird.Vx;
    bird.Y += bird.Vy;
    bird.Z += bird.Vz;
    bird.StepDx = bird.Vx;
    bird.StepDy = bird.Vy;
    bird.StepDz = bird.Vz;
    // 13. Soft box.
    auto soften = [&](double position, double& velocity, int32_t extent) {
        if (position < -extent)
            velocity += random_.fraction();
        else if (position > extent)
            velocity -= random_.fraction();
    };
    soften(bird.X, bird.Vx, Extent.X);
    soften(bird.Y, bird.Vy, Extent.Y);
    soften(bird.Z, bird.Vz, Extent.Z);

    // The copy and the grid follow the move at once, so later birds in this frame see the new
    // place, as the plain scan does.
    if (scratchFlock_ == f && b < static_cast<int>(xs_.size()))
        SyncScratch(b);
    if (gridFlock_ == f)
        grid_.Move(b, bird.X, bird.Y, bird.Z);
}

// ------------------------------------------------------------------ frame

void Flight::ComputeFlockAverage(int f, FrameReport* counts)
{
    // Flying means alive and not feeding; only those add to the sums.
    BirdParams& p = Flocks[f].Params;
    p.FlockAverage.fill(0.0);
    for (const Bird& bird : Flocks[f].Birds) {
        if (!bird.Alive) {
            if (counts)
                ++counts->Dead;
        } else if (bird.Feeding) {
            if (counts)
                ++counts->Feeding;
        }
        if (bird.Alive && !bird.Feeding) {
            if (counts)
                ++counts->Flying;
            p.FlockAverage[0] += bird.X;
            p.FlockAverage[1] += bird.Y;
            p.FlockAverage[2] += bird.Z;
            p.FlockAverage[3] += bird.Vx;
            p.FlockAverage[4] += bird.Vy;
            p.FlockAverage[5] += bird.Vz;
        }
    }
    // Divided by the whole flock, not only by the birds that fly.
    const auto count = Flocks[f].Birds.size();
    // Example: 10 birds of which 5 fly at x = 10 give an average x of 5.
    if (count > 0)
        for (double& sum : p.FlockAverage)
            sum /= static_cast<double>(count);
}

FrameReport Flight::FrameStep()
{
    FrameReport report;
    // Clearing part_ makes the frame start at its first flock, and with no `enough` it runs to its
    // end.
    part_ = {};
    StepSome(report);
    return report;
}

bool Flight::StepSome(FrameReport& report, const std::function<bool()>& enough)
{
    if (Stopped) {
        part_ = {};
        report = {};
        report.Ended = true;
        return true;
    }
    // part_ keeps the flock, the next bird, the flock's bird count at its start, and the report
    // across calls. A new frame starts only when no frame is in progress.
    if (!part_.Going) {
        part_ = {};
        part_.Going = true;
        HungryCount = 0;
    }
    // BoidFeed and the heading step count into the frame's report through report_. It is cleared
    // before every return.
    report_ = &part_.Report;
    for (; part_.Flock < static_cast<int>(Flocks.size()); ++part_.Flock, part_.Bird = -1) {
        const int f = part_.Flock;
        StepFlock = f;
        // Bird < 0 marks a flock not yet begun; the loop's step sets it for the next flock.
        if (part_.Bird < 0) {
            CopiesStale();
            // The hunter makes one step per flock.
            if (HunterActive && BoidSeek())
                part_.Report.Caught.push_back(AttackTarget);
            // The average is taken once, before any bird of the flock moves, so every bird pulls
            // toward the same values.
            ComputeFlockAverage(f, &part_.Report);
            // The count is fixed when the flock begins, so birds born during its step wait for the
            // next frame. The min guards against a flock that shrank meanwhile.
            part_.Birds = static_cast<int>(Flocks[f].Birds.size());
            part_.Bird = 0;
        }
        while (part_.Bird < std::min(part_.Birds, static_cast<int>(Flocks[f].Birds.size()))) {
            const int b = part_.Bird++;
            // A caught bird stays parked where it was caught; it is still a neighbour.
            if (Flocks[f].Birds[b].Alive)
                DXComputeNewHeading(b);
            // Stopping here leaves part_ pointing at the next bird, so the next call resumes the
            // frame where it left off.
            if (enough && enough()) {
                report_ = nullptr;
                return false;
            }
        }
    }
    report_ = nullptr;
    report = std::move(part_.Report);
    part_ = {};
    report.Panel1 = "Hungry: " + std::to_string(HungryCount);
    report.Panel2 = "Dead: " + std::to_string(report.Dead) + " Feeding: " + std::to_string(report.Feeding) +
                    " Flying: " + std::to_string(report.Flying);
    // The flight ends when the hunter has caught every bird, births included.
    int dead = 0;
    for (const auto& flock : Flocks)
        for (const Bird& bird : flock.Birds)
            dead += bird.Alive ? 0 : 1;
    // A flight with no birds at all has no dead birds, so it never ends this way.
    if (dead > 0 && AliveBirds() == 0) {
        Stopped = true;
        report.Ended = true;
        report.Panel1 = "All kkkilled" + std::to_string(dead);
    }
    return true;
}

} // namespace flock3d
