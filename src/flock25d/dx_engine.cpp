/*
 * Runs the six scenarios on one engine. Each start-up reseeds the random source from the clock,
 * clears the crash count and the catch flag, sets Running and places its birds with a fixed order
 * of random draws. Frame then dispatches on Running to the flat-arrow rules, the single
 * three-dimensional flock or the per-flock frenzy loop; it draws only when a canvas is attached
 * and returns the frame's counts. Stopping goes through the attached session when there is one:
 * Halt only asks it to stop, and Flying reads that back.
 */
#include "flock25d/dx_engine.h"

#include "platform/number_text.h"

#include <algorithm>
#include <cmath>

namespace flock25d {

const char* ScenarioText(Scenario s)
{
    switch (s) {
    case Scenario::BirdsEye: return "Birds eye";
    case Scenario::MazePole: return "Maze pole";
    case Scenario::CentersInn: return "Centers inn";
    case Scenario::FlyRenzy: return "Fly renzy";
    case Scenario::FeedRenzy: return "Feed renzy";
    case Scenario::Predatorenzy: return "Predatorenzy";
    case Scenario::None: break;
    }
    return "";
}

HunterSpec ClampedHunter(HunterSpec spec)
{
    // Colours keep only their low 24 bits, and size and speed are pulled into the hunter bars'
    // ranges: a file's Size 500 becomes 180 and Speed 0 becomes 1.
    spec.BodyColor &= 0xFFFFFF;
    spec.WingColor &= 0xFFFFFF;
    spec.Size = std::clamp(spec.Size, MinHunterSize, MaxHunterSize);
    spec.Speed = std::clamp(spec.Speed, MinHunterSpeed, MaxHunterSpeed);
    return spec;
}

int DxEngine::FrenzyBirdTotal() const
{
    int total = 0;
    for (const auto& flock : FrenzyBirds)
        total += static_cast<int>(flock.size());
    return total;
}

namespace {

// A start heading: one of the eight unit directions, or (0, 0).
void UnitHeading(platform::Random& random, double& vx, double& vy)
{
    // vx is drawn before vy; a diagonal such as (1, 1) has length √2 and becomes about (0.7071,
    // 0.7071).
    vx = random.next(3) - 1;
    vy = random.next(3) - 1;
    const double length = std::sqrt(vx * vx + vy * vy);
    if (length > 0.0) {
        vx /= length;
        vy /= length;
    }
}

} // namespace

void DxEngine::PlaceFlatBird(std::size_t i)
{
    Flat.X[i] = random_.next(CanvasWidth - 1);
    Flat.Y[i] = random_.next(CanvasHeight - 1);
    UnitHeading(random_, Flat.Vx[i], Flat.Vy[i]);
    // The pending heading starts equal to the current one, so it is defined before the first rule
    // pass.
    Flat.NewVx[i] = Flat.Vx[i];
    Flat.NewVy[i] = Flat.Vy[i];
}

void DxEngine::StartFlat(Scenario s)
{
    random_.reseedFromClock();
    CrashCount = 0;
    AllCaught = false;
    Running = s;
    Flat.Resize(static_cast<std::size_t>(std::max(Params.BirdCount, 0)));
    for (std::size_t i = 0; i < Flat.Count(); ++i)
        PlaceFlatBird(i);
}

void DxEngine::BirdseyeStartup()
{
    Obstacles.clear();
    StartFlat(Scenario::BirdsEye);
}

void DxEngine::MazepoleStartup()
{
    const int cx = CanvasWidth / 2, cy = CanvasHeight / 2;
    // One 14-by-14 box around the centre; on the default 404 by 400 canvas it spans (195, 193) to
    // (209, 207).
    Obstacles = {Obstacle{cx - 7, cy - 7, cx + 7, cy + 7}};
    StartFlat(Scenario::MazePole);
}

void DxEngine::PlaceBird(DxBird& b, const BodySizes& sizes, const Projection& view)
{
    // The bird is reset first so no flag or timer carries over. The draws then run X, Y, Z, Vx,
    // Vy, Vz, Flap.
    b = DxBird{};
    b.X = random_.next(CanvasWidth);
    b.Y = random_.next(CanvasHeight);
    b.Z = random_.next(2 * CanvasWidth) + CanvasHeight;
    b.Vx = random_.next(51) - 25;
    b.Vy = random_.next(51) - 25;
    b.Vz = random_.next(51) - 25;
    b.Flap = random_.next(sizes.FlapRange) - 20;
    // Projecting at once gives the bird screen points and OnScreen before its first frame; the
    // projection also receives CrashCount.
    view.BoidPerspective(b, sizes, CrashCount);
}

void DxEngine::CentersinnStartup()
{
    random_.reseedFromClock();
    CrashCount = 0;
    AllCaught = false;
    Running = Scenario::CentersInn;
    const Projection view = View();
    const BodySizes sizes = BodySizesOf(Params.Size);
    Birds.assign(static_cast<std::size_t>(std::max(Params.BirdCount, 0)), DxBird{});
    for (DxBird& b : Birds)
        PlaceBird(b, sizes, view);
    sums_ = FlockSums{};
    // Centers inn shades follow the wing colour, while the frenzy start-ups use a grey ramp.
    Shades = WingShades(Params.WingColor);
}

void DxEngine::SetFrenzyFlocks(const std::vector<DxBirdParams>& flocks)
{
    // Flocks and FrenzyBirds stay parallel, with index f naming the same flock in both, so an
    // empty flock is left out of both. Each bird array holds default birds until a start-up places
    // them.
    Flocks.clear();
    FrenzyBirds.clear();
    for (const DxBirdParams& p : flocks) {
        if (p.BirdCount < 1)
            continue;
        DxFlockRecord f = FlockRecordOf(p);
        f.Size = std::clamp(f.Size, SpecOf(DxBar::Size).Min, SpecOf(DxBar::Size).Max);
        Flocks.push_back(f);
        FrenzyBirds.emplace_back(static_cast<std::size_t>(p.BirdCount));
    }
}

void DxEngine::StartFrenzyBirds(const Projection& view, bool prey)
{
    for (std::size_t f = 0; f < Flocks.size(); ++f) {
        DxFlockRecord& flock = Flocks[f];
        // FlapRange and MidBody are derived from the clamped size at every start.
        flock.FlapRange = FlapRangeOf(flock.Size);
        flock.MidBody = MidBodyOf(flock.Size);
        const BodySizes sizes{flock.Size, flock.MidBody, flock.FlapRange};
        for (DxBird& b : FrenzyBirds[f]) {
            PlaceBird(b, sizes, view);
            b.Prey = prey;
        }
        flock.SumX = flock.SumY = flock.SumZ = flock.SumVx = flock.SumVy = flock.SumVz = 0;
    }
    Shades = GreyRamp();
}

void DxEngine::FrilightStartup()
{
    random_.reseedFromClock();
    CrashCount = 0;
    AllCaught = false;
    Running = Scenario::FlyRenzy;
    StartFrenzyBirds(View(), false);
}

void DxEngine::FeedrenzyStartup()
{
    random_.reseedFromClock();
    CrashCount = 0;
    AllCaught = false;
    Running = Scenario::FeedRenzy;
    // Food sits over the canvas centre at a depth of one and a half widths; on 404 by 400 that is
    // (202, 200, 606).
    Food = Vector3{static_cast<double>(CanvasWidth / 2), static_cast<double>(CanvasHeight / 2),
                   static_cast<double>(CanvasWidth / 2 + CanvasWidth)};
    FoodPull = Vector3{};
    StartFrenzyBirds(View(), false);
}

void DxEngine::RespawnHunter()
{
    // Only position and velocity are drawn again, so a catch moves the hunter without resetting
    // its wing beat or sizes.
    DxBird& h = TheHunter.Body;
    h.X = random_.next(CanvasWidth);
    h.Y = random_.next(CanvasHeight);
    h.Z = random_.next(2 * CanvasWidth) + CanvasHeight;
    h.Vx = random_.next(51) - 25;
    h.Vy = random_.next(51) - 25;
    h.Vz = random_.next(51) - 25;
}

void DxEngine::PredrenzyStartup(const HunterSpec& spec)
{
    random_.reseedFromClock();
    CrashCount = 0;
    AllCaught = false;
    Running = Scenario::Predatorenzy;
    const HunterSpec hunter = ClampedHunter(spec);
    // BoidSeek caps the hunter at Params.Speed, while each frenzy flock moves at its own record's
    // speed.
    Params.Speed = hunter.Speed;
    TheHunter = Hunter{};
    TheHunter.BodyColor = hunter.BodyColor;
    TheHunter.WingColor = hunter.WingColor;
    TheHunter.Sizes = BodySizesOf(hunter.Size);
    RespawnHunter();
    // The hunter's draws come before any bird's, so its flap is the seventh draw after the reseed.
    TheHunter.Body.Flap = random_.next(TheHunter.Sizes.FlapRange - 5);
    TheHunter.Body.FlapUp = true;
    const Projection view = View();
    view.BoidPerspective(TheHunter.Body, TheHunter.Sizes, CrashCount);
    TheHunter.OnScreen = TheHunter.Body.Projected && view.IsOnScreen(TheHunter.Body.Head);
    // Every frenzy bird starts as prey, the flag BoidSeek clears on a catch.
    StartFrenzyBirds(view, true);
}

// A null flock means Centers inn, whose weights and sizes come from Params. The context points at
// the sums, view, random source, crash count and food pull, so these must outlive its use; Frame's
// locals last for the frame.
MoveContext DxEngine::ContextFor(const DxFlockRecord* flock, const FlockSums& sums, std::size_t flockSize,
                                 const Projection& view)
{
    MoveContext c;
    c.Sums = &sums;
    c.FlockSize = flockSize;
    c.Width = CanvasWidth;
    c.Height = CanvasHeight;
    c.SoftGround = SoftGround();
    c.View = &view;
    c.Random = &random_;
    c.Crashes = &CrashCount;
    if (flock) {
        c.CentroidWeight = flock->CentroidWeight;
        c.CopyWeight = flock->CopyWeight;
        c.AvoidWeight = flock->AvoidWeight;
        c.AvoidRadius = flock->AvoidRadius;
        c.Speed = flock->Speed;
        c.Activity = flock->Activity;
        c.Sizes = BodySizes{flock->Size, flock->MidBody, flock->FlapRange};
    } else {
        c.CentroidWeight = Params.CentroidWeight;
        c.CopyWeight = Params.CopyWeight;
        c.AvoidWeight = Params.AvoidWeight;
        c.AvoidRadius = Params.AvoidRadius;
        c.Speed = Params.Speed;
        c.Activity = Params.Activity;
        c.Sizes = BodySizesOf(Params.Size);
    }
    c.Food = Food;
    c.FeedWeight = Params.Feed;
    c.FoodPull = &FoodPull;
    return c;
}

void DxEngine::DrawFlatBirds()
{
    if (!canvas_)
        return;
    for (std::size_t i = 0; i < Flat.Count(); ++i)
        DXDrawBird(*canvas_, Flat.X[i], Flat.Y[i], Flat.Vx[i], Flat.Vy[i], Params.Size, Params.WingColor,
                   Params.BodyColor);
}

void DxEngine::BoidSeek(const Projection& view)
{
    // The loop keeps overwriting, so the target is the last bird still marked prey in flock order.
    // With none left, the hunter neither moves nor is drawn.
    DxBird* target = nullptr;
    for (auto& flock : FrenzyBirds)
        for (DxBird& b : flock)
            if (b.Prey)
                target = &b;
    if (!target)
        return;
    DxBird& h = TheHunter.Body;
    const double s = Params.Speed / 200.0;
    const double ax = ((target->X - h.X) - h.X) * s + h.Vx;
    const double ay = ((target->Y - h.Y) - h.Y) * s + h.Vy;
    const double az = ((target->Z - h.Z) - h.Z) * s + h.Vz;
    h.Vx = ((target->Vx - h.Vx) - h.Vx) * s + h.Vx;
    h.Vy = ((target->Vy - h.Vy) - h.Vy) * s + h.Vy;
    h.Vz = ((target->Vz - h.Vz) - h.Vz) * s + h.Vz;
    h.Vx = h.Vx + ax;
    h.Vy = h.Vy + ay;
    h.Vz = h.Vz + az;
    // The largest rounded absolute component is compared with Params.Speed, and all three
    // components are scaled by one factor, which keeps the direction. At speed 123, a velocity of
    // (246, 10, 0) gives m 246 and becomes (123, 5, 0).
    const double m =
        std::max({std::nearbyint(std::fabs(h.Vx)), std::nearbyint(std::fabs(h.Vy)), std::nearbyint(std::fabs(h.Vz))});
    if (m > Params.Speed) {
        h.Vx = h.Vx * Params.Speed / m;
        h.Vy = h.Vy * Params.Speed / m;
        h.Vz = h.Vz * Params.Speed / m;
    }
    h.X += h.Vx;
    h.Y += h.Vy;
    h.Z += h.Vz;
    AttackMark = false;
    const double focal = view.Focal();
    // A catch needs every axis gap under the focal length. It clears the prey flag that the caught
    // count reads, and it respawns the hunter.
    if (std::fabs(h.X - target->X) / focal < 1.0 && std::fabs(h.Y - target->Y) / focal < 1.0 &&
        std::fabs(h.Z - target->Z) / focal < 1.0) {
        target->Prey = false;
        RespawnHunter();
    }
    BeatWings(h.Flap, h.FlapUp, TheHunter.Sizes.FlapRange);
    view.BoidPerspective(h, TheHunter.Sizes, CrashCount);
    TheHunter.OnScreen = h.Projected && view.IsOnScreen(h.Head);
    if (canvas_ && TheHunter.OnScreen)
        DrawBoidBody(*canvas_, h, TheHunter.BodyColor, TheHunter.WingColor, Shades, CanvasWidth);
}

FrameCounts DxEngine::Frame()
{
    FrameCounts counts;
    if (canvas_)
        ClearCanvas(*canvas_);
    const Projection view = View();
    switch (Running) {
    case Scenario::BirdsEye:
    case Scenario::MazePole: {
        // Maze pole nudges birds before steering: the box from each bird to a point three sizes
        // ahead is tested against every obstacle's edges.
        if (Running == Scenario::MazePole) {
            for (std::size_t i = 0; i < Flat.Count(); ++i) {
                // The look-ahead along the unit heading, three body lengths out.
                double ux = Flat.Vx[i], uy = Flat.Vy[i];
                const double length = std::sqrt(ux * ux + uy * uy);
                if (length > 0.0) {
                    ux /= length;
                    uy /= length;
                }
                double& x = Flat.X[i];
                double& y = Flat.Y[i];
                const double s = Params.Size;
                const double ax = x + 3.0 * s * ux, ay = y + 3.0 * s * uy;
                const double x0 = std::min(x, ax), x1 = std::max(x, ax);
                const double y0 = std::min(y, ay), y1 = std::max(y, ay);
                for (const Obstacle& o : Obstacles) {
                    const int w = o.Right - o.Left, h = o.Bottom - o.Top;
                    const bool crossesRow = (y0 < o.Top && o.Top < y1) || (y0 < o.Bottom && o.Bottom < y1);
                    // The comparisons are strict, so the box must straddle a side edge and the top
                    // or bottom row. Example: size 10, a bird at (185, 185) heading (1, 1) looks
                    // to about (206.2, 206.2). Against (195, 193, 209, 207) it straddles the left
                    // edge and the top, so it shifts by a random amount.
                    if (x0 < o.Left && o.Left < x1 && crossesRow) {
                        x -= random_.next(w) - w / 3.0;
                        y -= random_.next(h) - h / 3.0;
                    } else if (x0 < o.Right && o.Right < x1 && crossesRow) {
                        x += random_.next(w) - w / 3.0;
                        y += random_.next(h) - h / 3.0;
                    }
                }
            }
        }
        // Every new heading is computed before any bird advances, so all birds steer from the same
        // positions.
        const FlatRules rules = FlatRulesOf(Params);
        for (std::size_t i = 0; i < Flat.Count(); ++i)
            DXComputeNewHeading(Flat, i, rules);
        for (std::size_t i = 0; i < Flat.Count(); ++i)
            AdvanceFlatBird(Flat, i, Params.Speed, CanvasWidth, CanvasHeight);
        DrawFlatBirds();
        if (canvas_ && Running == Scenario::MazePole)
            DrawObstacles(*canvas_, Obstacles);
        counts.Flying = static_cast<int>(Flat.Count());
        break;
    }
    case Scenario::CentersInn: {
        // The totals are taken over every bird before any moves, so each bird in the frame reads
        // the same sums.
        sums_ = FlockSums{};
        for (const DxBird& b : Birds)
            sums_.Add(b);
        const MoveContext c = ContextFor(nullptr, sums_, Birds.size(), view);
        for (std::size_t i = 0; i < Birds.size(); ++i) {
            MoveBoid(Birds, i, c);
            if (canvas_ && Birds[i].OnScreen)
                DrawBoid(*canvas_, Birds[i], Params.WingColor, Shades.InverseWing, Shades, CanvasWidth);
            if (!Birds[i].Perched)
                ++counts.Flying;
        }
        break;
    }
    case Scenario::FlyRenzy:
    case Scenario::FeedRenzy:
    case Scenario::Predatorenzy: {
        const bool feeding = Running == Scenario::FeedRenzy;
        const bool hunted = Running == Scenario::Predatorenzy;
        // Food is drawn before the birds so they paint over it.
        if (feeding && canvas_)
            DrawFood(*canvas_, view, Food.x, Food.y, Food.z);
        for (std::size_t f = 0; f < Flocks.size(); ++f) {
            DxFlockRecord& flock = Flocks[f];
            std::vector<DxBird>& birds = FrenzyBirds[f];
            FlockSums sums;
            // InPie and Grounded are counted before the flock moves, but Flying after each bird's
            // move, so a frame's three numbers need not add up to the total.
            for (const DxBird& b : birds) {
                // In Feed renzy, feeding and perched birds are left out of the sums. In
                // Predatorenzy, a caught bird adds to InPie and is still summed while it flies,
                // and Grounded counts only perched prey.
                if (feeding) {
                    if (b.Feeding)
                        ++counts.InPie;
                    if (b.Perched)
                        ++counts.Grounded;
                    if (!b.Feeding && !b.Perched)
                        sums.Add(b);
                } else if (hunted) {
                    if (!b.Prey)
                        ++counts.InPie;
                    else if (b.Perched)
                        ++counts.Grounded;
                    if (!b.Perched)
                        sums.Add(b);
                } else if (!b.Perched) {
                    sums.Add(b);
                }
            }
            flock.SumX = sums.X;
            flock.SumY = sums.Y;
            flock.SumZ = sums.Z;
            flock.SumVx = sums.Vx;
            flock.SumVy = sums.Vy;
            flock.SumVz = sums.Vz;
            MoveContext c = ContextFor(&flock, sums, birds.size(), view);
            c.Feeds = feeding;
            for (std::size_t i = 0; i < birds.size(); ++i) {
                MoveBoid(birds, i, c);
                if (canvas_ && birds[i].OnScreen)
                    DrawBoid(*canvas_, birds[i], flock.WingColor, flock.BodyColor, Shades, CanvasWidth);
                // A bird resting at the food is not flying either.
                if (!birds[i].Perched && !birds[i].Feeding)
                    ++counts.Flying;
            }
        }
        if (hunted) {
            BoidSeek(view);
            // The caught count was taken before BoidSeek, so a catch made in this frame shows in
            // the next frame's count.
            if (counts.InPie == FrenzyBirdTotal()) {
                AllCaught = true;
                Halt();
            }
        }
        break;
    }
    case Scenario::None: break;
    }
    if (CrashCount > MaxCrashes)
        Halt();
    return counts;
}

void DxEngine::FranticJolt()
{
    // Only a running flat scenario is shaken: each bird moves at most one step on each axis and
    // takes a fresh random heading.
    if (!Flying() || !IsFlat(Running))
        return;
    for (std::size_t i = 0; i < Flat.Count(); ++i) {
        Flat.X[i] += random_.next(3) - 1;
        Flat.Y[i] += random_.next(3) - 1;
        UnitHeading(random_, Flat.Vx[i], Flat.Vy[i]);
    }
}

void DxEngine::SetBirdCount(int32_t n)
{
    // A valid count is kept in Params even when nothing flies, so the next start-up uses it.
    if (n < 1)
        return;
    Params.BirdCount = n;
    if (!Flying())
        return;
    const auto count = static_cast<std::size_t>(n);
    // Only the flat and Centers inn arrays change, and frenzy flocks keep their sizes. Shrinking
    // drops the highest indices, and growing places only the new ones.
    if (IsFlat(Running)) {
        const std::size_t old = Flat.Count();
        Flat.Resize(count);
        for (std::size_t i = old; i < count; ++i)
            PlaceFlatBird(i);
    } else if (Running == Scenario::CentersInn) {
        const std::size_t old = Birds.size();
        Birds.resize(count);
        const Projection view = View();
        const BodySizes sizes = BodySizesOf(Params.Size);
        for (std::size_t i = old; i < count; ++i)
            PlaceBird(Birds[i], sizes, view);
    }
}

bool DxEngine::Flying() const
{
    if (Running == Scenario::None)
        return false;
    // With a session, the run state is the session's; without one, only Ended stops the run.
    if (session_)
        return session_->Running() && !session_->StopRequested();
    return !Ended();
}

void DxEngine::Halt()
{
    // Without a session nothing happens here; the run then stops through Ended.
    if (session_)
        session_->RequestStop();
}

void DxEngine::Cancel()
{
    Halt();
    // With Running set to None, Flying is false from here on, whatever the session does.
    Running = Scenario::None;
    CrashCount = 0;
    AllCaught = false;
    Flat.Clear();
    Birds.clear();
    Flocks.clear();
    FrenzyBirds.clear();
    Obstacles.clear();
}

void DxEngine::SetBirdsDefault()
{
    Halt();
    Params = DxBirdParams{};
}

std::string DxEngine::CountsText(const FrameCounts& c)
{
    return std::to_string(c.InPie) + "  birds in the pi " + std::to_string(c.Grounded) + " grounded " +
           std::to_string(c.Flying) + " flying";
}

namespace {

// Seventeen digits: every double reads back bit for bit.
void AppendReals(std::string& out, std::initializer_list<double> values)
{
    // Single spaces go between values, with none before the first or after the last.
    bool first = true;
    for (double v : values) {
        if (!first)
            out += ' ';
        out += platform::formatGeneral(v, 17);
        first = false;
    }
}

void AppendBird(std::string& out, std::size_t flock, std::size_t index, const DxBird& b)
{
    out += std::to_string(flock) + ' ' + std::to_string(index) + ' ';
    AppendReals(out, {b.X, b.Y, b.Z, b.Vx, b.Vy, b.Vz});
    // Flags print as 0 or 1, and the flap, perch and feed timers print as integers.
    out += ' ' + std::to_string(b.Flap) + ' ' + (b.FlapUp ? '1' : '0') + ' ' + (b.Perched ? '1' : '0') + ' ' +
           std::to_string(b.PerchTimer) + ' ' + (b.Feeding ? '1' : '0') + ' ' + std::to_string(b.FeedTimer) + ' ' +
           (b.Prey ? '1' : '0') + ' ' + (b.OnScreen ? '1' : '0') + '\n';
}

} // namespace

std::string DxEngine::Dump() const
{
    std::string out;
    if (IsFlat(Running)) {
        for (std::size_t i = 0; i < Flat.Count(); ++i) {
            AppendReals(out, {Flat.X[i], Flat.Y[i], Flat.Vx[i], Flat.Vy[i]});
            out += '\n';
        }
    } else if (Running == Scenario::CentersInn) {
        for (std::size_t i = 0; i < Birds.size(); ++i)
            AppendBird(out, 0, i, Birds[i]);
    } else if (IsFrenzy(Running)) {
        for (std::size_t f = 0; f < FrenzyBirds.size(); ++f)
            for (std::size_t i = 0; i < FrenzyBirds[f].size(); ++i)
                AppendBird(out, f, i, FrenzyBirds[f][i]);
    }
    if (HunterFlies()) {
        const DxBird& h = TheHunter.Body;
        out += "hunter ";
        AppendReals(out, {h.X, h.Y, h.Z, h.Vx, h.Vy, h.Vz});
        out += '\n';
    }
    if (FoodShown()) {
        out += "food ";
        AppendReals(out, {Food.x, Food.y, Food.z});
        out += '\n';
    }
    return out;
}

std::string DxEngine::CrashText() const { return " Crashed: " + std::to_string(CrashCount); }

} // namespace flock25d
