#pragma once

// The whole state of a 2.5-D flight as text, so that a flight can be kept half
// way and continued exactly: by the window's Load state, or on the command
// line (`vyre-cli flock25d --state-in/--state-out`). Everything a frame reads
// is in it (the parameters, every bird with its screen points, the flocks of a
// frenzy, the hunter, the obstacles, the food, the shades) and so is the
// random generator, so the continued flight draws the very numbers the first
// one would have drawn. Reals have 17 digits and read back bit for bit.
//
//   flock25d-state 1
//   scenario birdseye|mazepole|centersinn|flyrenzy|feedrenzy|predatorenzy
//   canvas W H
//   frame F                       frames flown since the start
//   crashes N
//   attack 0|1
//   caught 0|1
//   random SEED W0 W1 W2 W3       the generator (or "random draws": numbers from a draws file)
//   param NAME VALUE              the bird's fields as the field table lists them (the
//                                 bird file's, then Scale); texts after one blank, with
//                                 \\ \n \r escaped
//   shades C0 .. C32 INVERSE
//   obstacles N                   then N lines "obstacle LEFT TOP RIGHT BOTTOM"
//   food X Y Z PULLX PULLY PULLZ
//   hunter BODYCOLOR WINGCOLOR SIZE ONSCREEN, then its "bird" line
//   flat N                        then N lines "flat X Y VX VY NEWVX NEWVY"
//   birds N                       then N "bird" lines (Centers inn)
//   flocks N                      per flock: "flock COUNT", its parameters as "fparam" lines
//                                 (the same fields as "param"), then COUNT "bird" lines
//   end
//
// A "bird" line: "bird X Y Z VX VY VZ FLAP FLAPUP PERCHED PERCHTIMER FEEDING
// FEEDTIMER PREY ONSCREEN PROJECTED" and the screen points head, tail, wing 1,
// wing 2, then the ground points head, tail, wing 1, wing 2 (x y each).

#include "flock25d/dx_engine.h"
#include "platform/random.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace flock25d {

struct DxState {
    Scenario Running = Scenario::None;
    int CanvasWidth = 404, CanvasHeight = 400;
    long Frame = 0;
    int CrashCount = 0;
    bool AttackMark = false;
    bool AllCaught = false;
    // Nothing: the numbers came from a draws file, which a state cannot hold.
    std::optional<platform::Random::GeneratorState> Generator;
    DxBirdParams Params;
    ShadeTable Shades;
    std::vector<Obstacle> Obstacles;
    Vector3 Food, FoodPull;
    Hunter TheHunter;
    FlatBirds Flat;
    std::vector<DxBird> Birds;
    std::vector<DxFlockRecord> Flocks;
    std::vector<std::vector<DxBird>> FrenzyBirds;
};

// The largest state text read, and the most birds it may hold in all.
inline constexpr std::size_t MaxDxStateBytes = std::size_t{16} << 20;
inline constexpr std::size_t MaxDxStateBirds = 100000;
// The largest canvas side a state may name.
inline constexpr int MaxStateCanvasSide = 10000;

// The name the command line gives a scenario ("birdseye" ... "predatorenzy").
const char* ScenarioName(Scenario s);
std::optional<Scenario> ScenarioNamed(const std::string& name);

// The flight the engine flies now, `frame` frames after its start; nothing
// when no scenario is flying (none started, or cancelled).
std::optional<DxState> CaptureDxState(const DxEngine& engine, const platform::Random& random, long frame);
// Puts a state into the engine (its canvas size too) and, when the state has
// one, its generator into `random`. The engine's canvas and run stay attached.
void RestoreDxState(const DxState& state, DxEngine& engine, platform::Random& random);

std::string FormatDxState(const DxState& state);
// Nothing, and `error` naming the line, for anything that is not a whole
// state: unknown or missing lines, numbers that do not convert or lie outside
// their range (reals must be finite, positions and velocities within 1e9,
// the flight's own barred parameters within their bars), counts that do not
// match.
std::optional<DxState> ParseDxState(const std::string& text, std::string& error);

// File forms: a read error names the path; writes are atomic.
std::optional<DxState> LoadDxState(const std::string& path, std::string& error);
bool SaveDxState(const std::string& path, const DxState& state, std::string& error);

} // namespace flock25d
