#pragma once

// The whole moving state of a flight as text, so that a run can be set up
// exactly and stepped (`vyre-cli flock3d --state-in/--state-out`): the extents,
// the feed vector, the eight obstacles, the hunter, and every bird of every
// flock, one value per field, reals with 17 digits so they read back bit for bit.
// The flocks' parameters are not part of it: they come from their bird files.
//
//   flock3d-state 1
//   extent EX EY EZ
//   feed X Y Z
//   obstacle X Y Z                      (eight lines)
//   hunter X Y Z Vx Vy Vz ACTIVE FLOCK BIRD
//   flocks N
//   flock COUNT                         (per flock, then COUNT bird lines)
//   bird X Y Z Vx Vy Vz NewVx NewVy NewVz AvoidReduction VisualReduction FeedTimer ALIVE FEEDING Stamina MatingEnergy
//   random SEED                         (optional, last)
//
// The last line, when there, holds the random numbers that follow the state:
// they start again at SEED (a whole number 0..2147483647), so a flight saved
// while it flies goes on the same way wherever the state is read. A state
// without it leaves the reader's numbers as they are.

#include "flock3d/flight.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace flock3d {

// `randomSeed`: the seed the flight's numbers start again at after the state
// (written as its last line).
std::string FormatFlightState(const Flight& flight, std::optional<uint32_t> randomSeed = std::nullopt);

// The largest seed a state's random line holds.
inline constexpr uint32_t MaxStateSeed = 2147483647;

// The largest state text read: a flight of MaxFlightBirds birds takes about a
// quarter of it.
inline constexpr std::size_t MaxFlightStateBytes = std::size_t{16} << 20;

// Reads a state into `flight`, whose flocks must already be there (one per
// "flock" entry; each is resized to the state's count). On any error returns
// false with a message naming the line and leaves `flight` untouched.
// Positions, velocities and energies must be finite and within +-1e9; the
// flocks together hold at most MaxFlightBirds birds. Memory stays in
// proportion to the birds read, whatever counts the text claims. A state with
// a random line starts the flight's numbers again at its seed (and gives the
// seed in `randomSeed`, when asked).
bool ParseFlightState(const std::string& text, Flight& flight, std::string& error,
                      std::optional<uint32_t>* randomSeed = nullptr);

} // namespace flock3d
