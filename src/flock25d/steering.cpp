/*
 * Holds the two flock motions. Flat birds run in two passes: DXComputeNewHeading writes
 * NewVx/NewVy for every bird from the old positions, and only then AdvanceFlatBird copies them
 * into Vx/Vy and steps. Mixing the passes would let later birds react to neighbours that have
 * already moved. A three-dimensional bird is moved by MoveBoid. It reads the caller's FlockSums
 * for the centre and velocity terms and its neighbours' current positions for avoidance, adds the
 * food pull when the flock feeds, and caps its speed. It is then pushed at the walls of its box,
 * may perch, beats its wings and is projected. FoodPull is shared from bird to bird.
 */
#include "flock25d/steering.h"

#include <algorithm>
#include <cmath>

namespace flock25d {

void FlatBirds::Resize(std::size_t n)
{
    // All six arrays change length together, new entries start at 0, and Count reads X's size.
    for (auto* v : {&X, &Y, &Vx, &Vy, &NewVx, &NewVy})
        v->resize(n, 0.0);
}

FlatRules FlatRulesOf(const DxBirdParams& p)
{
    FlatRules r;
    // MaxRadius lets one distance test reject a neighbour that is beyond every rule.
    r.MaxRadius = std::max({p.VisualRadius, p.CopyRadius, p.CentroidRadius, p.AvoidRadius});
    // Half the angle, so a view angle of 270 gives cos 135° ≈ -0.707, and 360 gives -1, which sees
    // every direction.
    r.CosView = std::cos(p.ViewAngle * Pi / 180.0 / 2.0);
    r.CosVisual = std::cos(p.AvoidAngle * Pi / 180.0 / 2.0);
    r.CentroidRadius = p.CentroidRadius;
    r.CopyRadius = p.CopyRadius;
    r.AvoidRadius = p.AvoidRadius;
    r.VisualRadius = p.VisualRadius;
    r.CentroidWeight = p.CentroidWeight;
    r.CopyWeight = p.CopyWeight;
    r.AvoidWeight = p.AvoidWeight;
    r.VisualWeight = p.VisualWeight;
    r.TurnMoment = p.TurnMoment;
    r.MinVelocity = p.MinVelocity;
    return r;
}

namespace {

struct Vec2 {
    double x = 0, y = 0;
};

double Length(const Vec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Longer vectors are cut to length 1 with the same direction; shorter ones are left as they are.
void LimitToOne(Vec2& v)
{
    const double length = Length(v);
    if (length > 1.0) {
        v.x /= length;
        v.y /= length;
    }
}

} // namespace

void DXComputeNewHeading(FlatBirds& b, std::size_t w, const FlatRules& r)
{
    const double x = b.X[w], y = b.Y[w];
    const double vx = b.Vx[w], vy = b.Vy[w];
    const double speed = std::sqrt(vx * vx + vy * vy);
    Vec2 a, copy, avoid, clear;
    int n = 0;
    // A zero heading has no view direction, so the loop is skipped and every sum stays 0.
    if (speed > 0.0) {
        for (std::size_t j = 0; j < b.Count(); ++j) {
            if (j == w)
                continue;
            const double dx = b.X[j] - x, dy = b.Y[j] - y;
            const double dist = std::sqrt(dx * dx + dy * dy);
            // A neighbour at distance 0 would divide by zero below.
            if (dist > r.MaxRadius || dist == 0.0)
                continue;
            // c is the cosine between the heading and the direction to the neighbour.
            const double c = (vx * dx + vy * dy) / (speed * dist);
            if (c < r.CosView)
                continue;
            // Centring and copying ignore birds inside the avoid radius; n counts only the
            // centring neighbours.
            if (dist <= r.CentroidRadius && dist > r.AvoidRadius) {
                a.x += dx;
                a.y += dy;
                ++n;
            }
            if (dist <= r.CopyRadius && dist > r.AvoidRadius) {
                copy.x += b.Vx[j];
                copy.y += b.Vy[j];
            }
            if (dist <= r.AvoidRadius) {
                avoid.x += -dx / dist;
                avoid.y += -dy / dist;
            }
            if (dist <= r.VisualRadius && c > r.CosVisual) {
                const double p = -dx, q = -dy;
                double u = 0, v = 0;
                // With p and q both nonzero, (u, v) is a unit vector at right angles to (p, q). It
                // is turned to agree with the heading and added to the away vector, and the sum is
                // divided by the distance.
                if (p != 0.0 && q != 0.0) {
                    const double ratio = (q / p) * (q / p);
                    u = std::sqrt(ratio / (ratio + 1.0));
                    v = -p * u / q;
                } else if (p != 0.0) {
                    u = 1;
                    v = 0;
                } else if (q != 0.0) {
                    u = 0;
                    v = 1;
                }
                if (vx * u + vy * v < 0.0) {
                    u = -u;
                    v = -v;
                }
                u = p + u;
                v = q + v;
                const double pq = std::sqrt(p * p + q * q);
                if (pq != 0.0) {
                    u /= pq;
                    v /= pq;
                }
                clear.x += u;
                clear.y += v;
            }
        }
    }
    // A single centring neighbour gives no centring pull.
    if (n < 2)
        a = Vec2{};
    LimitToOne(a);
    LimitToOne(copy);
    LimitToOne(avoid);
    LimitToOne(clear);
    const double tx =
        a.x * r.CentroidWeight + copy.x * r.CopyWeight + avoid.x * r.AvoidWeight + clear.x * r.VisualWeight;
    const double ty =
        a.y * r.CentroidWeight + copy.y * r.CopyWeight + avoid.y * r.AvoidWeight + clear.y * r.VisualWeight;
    // TurnMoment blends the old heading and the target: 0.8 with v = (1, 0) and t = (0, 1) gives
    // (0.8, 0.2).
    Vec2 heading{vx * r.TurnMoment + tx * (1.0 - r.TurnMoment), vy * r.TurnMoment + ty * (1.0 - r.TurnMoment)};
    const double length = Length(heading);
    // Slow headings are stretched to MinVelocity; a zero heading stays zero.
    if (length < r.MinVelocity && length > 0.0) {
        heading.x = heading.x / length * r.MinVelocity;
        heading.y = heading.y / length * r.MinVelocity;
    }
    b.NewVx[w] = heading.x;
    b.NewVy[w] = heading.y;
}

void AdvanceFlatBird(FlatBirds& b, std::size_t i, int32_t speed, int width, int height)
{
    b.Vx[i] = b.NewVx[i];
    b.Vy[i] = b.NewVy[i];
    // Speed is in tenths, so speed 20 moves each bird two velocities per frame.
    const double step = speed / 10.0;
    b.X[i] += step * b.Vx[i];
    b.Y[i] += step * b.Vy[i];
    // Width 400: x = -3 wraps to 396 and x = 401 wraps to 1.
    if (b.X[i] < 0.0)
        b.X[i] = width + b.X[i] - 1.0;
    else if (b.X[i] > width - 1.0)
        b.X[i] = b.X[i] - width;
    if (b.Y[i] < 0.0)
        b.Y[i] = height + b.Y[i] - 1.0;
    else if (b.Y[i] > height - 1.0)
        b.Y[i] = b.Y[i] - height;
}

void FlockSums::Add(const DxBird& b)
{
    X += b.X;
    Y += b.Y;
    Z += b.Z;
    Vx += b.Vx;
    Vy += b.Vy;
    Vz += b.Vz;
}

// The others' mean is (sum - own) / (N - 1): N = 3, sum X 30 and own X 6 give 12, a pull of (12 -
// 6) * weight. Sums must include this bird, and fewer than two birds return zero rather than
// divide by zero.
Vector3 BoidPerceiveCenter(const std::vector<DxBird>& birds, std::size_t i, const MoveContext& c)
{
    if (c.FlockSize < 2)
        return {};
    const DxBird& b = birds[i];
    const double others = static_cast<double>(c.FlockSize - 1);
    const FlockSums& s = *c.Sums;
    return {((s.X - b.X) / others - b.X) * c.CentroidWeight, ((s.Y - b.Y) / others - b.Y) * c.CentroidWeight,
            ((s.Z - b.Z) / others - b.Z) * c.CentroidWeight};
}

Vector3 BoidAvVel(const std::vector<DxBird>& birds, std::size_t i, const MoveContext& c)
{
    if (c.FlockSize < 2)
        return {};
    const DxBird& b = birds[i];
    const double others = static_cast<double>(c.FlockSize - 1);
    const FlockSums& s = *c.Sums;
    return {((s.Vx - b.Vx) / others - b.Vx) * c.CopyWeight, ((s.Vy - b.Vy) / others - b.Vy) * c.CopyWeight,
            ((s.Vz - b.Vz) / others - b.Vz) * c.CopyWeight};
}

Vector3 BoidChillOut(const std::vector<DxBird>& birds, std::size_t i, const MoveContext& c)
{
    const DxBird& b = birds[i];
    Vector3 sum;
    const double radius = c.AvoidRadius;
    // Every other bird inside a cube of half-side AvoidRadius adds its whole offset, so farther
    // birds in the cube push harder.
    for (std::size_t j = 0; j < birds.size(); ++j) {
        if (j == i)
            continue;
        const DxBird& o = birds[j];
        const double dx = b.X - o.X, dy = b.Y - o.Y, dz = b.Z - o.Z;
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) <= radius) {
            sum.x += dx;
            sum.y += dy;
            sum.z += dz;
        }
    }
    return {sum.x * c.AvoidWeight, sum.y * c.AvoidWeight, sum.z * c.AvoidWeight};
}

void BoidFeed(DxBird& b, const MoveContext& c)
{
    const double dx = c.Food.x - b.X, dy = c.Food.y - b.Y, dz = c.Food.z - b.Z;
    const double mx = std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)});
    // A bird within 3 units on every axis starts a rest at the food. Kf is not written then, so
    // MoveBoid still adds the pull the previous bird left.
    if (std::fabs(dx) < 3.0 && std::fabs(dy) < 3.0 && std::fabs(dz) < 3.0) {
        b.Feeding = true;
        b.FeedTimer = c.Random->next(200) + c.Activity;
        b.Flap = c.Sizes.FlapRange;
        b.Vy = 0;
        return;
    }
    const double v = c.Speed;
    // The wanted speed slows near the food: Size 14, Speed 10 and mx 7 give u = 5. k makes the
    // largest component of the aim equal u.
    const double u = std::min(mx / c.Sizes.Size * v, v);
    const double k = u / mx;
    Vector3& kf = *c.FoodPull;
    kf.x = (dx * k - b.Vx) * c.FeedWeight;
    kf.y = (dy * k - b.Vy) * c.FeedWeight;
    kf.z = (dz * k - b.Vz) * c.FeedWeight;
}

void BeatWings(int32_t& flap, bool& flapUp, int32_t range)
{
    // The turning frame leaves flap unchanged, so range 21 makes a full beat of 86 frames.
    if (flapUp) {
        if (flap < range)
            ++flap;
        else
            flapUp = false;
    } else {
        if (flap > -range)
            --flap;
        else
            flapUp = true;
    }
}

void MoveBoid(std::vector<DxBird>& birds, std::size_t i, const MoveContext& c)
{
    DxBird& b = birds[i];
    // A resting bird only counts down and keeps its old projection.
    if (b.Perched && b.PerchTimer > 0) {
        --b.PerchTimer;
        return;
    }
    if (c.Feeds && b.Feeding && b.FeedTimer > 0) {
        --b.FeedTimer;
        return;
    }
    b.Perched = false;
    if (c.Feeds) {
        b.Feeding = false;
        BoidFeed(b, c);
    }
    // Birds are moved in place, so these terms see lower-indexed birds already moved this frame,
    // while Sums hold the caller's values.
    const Vector3 kc = BoidPerceiveCenter(birds, i, c);
    const Vector3 kv = BoidAvVel(birds, i, c);
    const Vector3 ka = BoidChillOut(birds, i, c);
    for (const Vector3& k : {kc, kv, ka}) {
        b.Vx += k.x;
        b.Vy += k.y;
        b.Vz += k.z;
    }
    if (c.Feeds) {
        b.Vx += c.FoodPull->x;
        b.Vy += c.FoodPull->y;
        b.Vz += c.FoodPull->z;
    }

    // Speed 10 with V = (12, 3, 0) gives m = 12 and V = (10, 2.5, 0).
    const double m =
        std::max({std::nearbyint(std::fabs(b.Vx)), std::nearbyint(std::fabs(b.Vy)), std::nearbyint(std::fabs(b.Vz))});
    if (m > c.Speed) {
        b.Vx = b.Vx * c.Speed / m;
        b.Vy = b.Vy * c.Speed / m;
        b.Vz = b.Vz * c.Speed / m;
    }
    b.X += b.Vx;
    b.Y += b.Vy;
    b.Z += b.Vz;

    BeatWings(b.Flap, b.FlapUp, c.Sizes.FlapRange);

    // The box is x in [-W, W], y in [-H, SoftGround] and z in [W, 2W], the span ShadeIndex shades.
    // Pushes of 10 act from the next frame; passing y = H lands the bird on the ground.
    const double w = c.Width, h = c.Height;
    if (b.X < -w)
        b.Vx += 10;
    else if (b.X > w)
        b.Vx -= 10;
    if (b.Y < -h)
        b.Vy += 10;
    else if (b.Y > c.SoftGround)
        b.Vy -= 10;
    if (b.Y > h) {
        b.Y = h;
        b.Perched = true;
        b.PerchTimer = c.Random->next(20) + c.Activity;
        b.Flap = c.Sizes.FlapRange;
        b.Vy = 0;
    }
    if (b.Z < w)
        b.Vz += 10;
    else if (b.Z > 2.0 * w)
        b.Vz -= 10;

    c.View->BoidPerspective(b, c.Sizes, *c.Crashes);
}

} // namespace flock25d
