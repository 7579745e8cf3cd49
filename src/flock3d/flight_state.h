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

#include "flock3d/flight.h"

#include <cstddef>
#include <string>

namespace flock3d {

std::string FormatFlightState(const Flight& flight);

// The largest state text read: a flight of MaxFlightBirds birds takes about a
// quarter of it.
inline constexpr std::size_t MaxFlightStateBytes = std::size_t{16} << 20;

// Reads a state into `flight`, whose flocks must already be there (one per
// "flock" entry; each is resized to the state's count). On any error returns
// false with a message naming the line and leaves `flight` untouched.
// Positions, velocities and energies must be finite and within +-1e9; the
// flocks together hold at most MaxFlightBirds birds. Memory stays in
// proportion to the birds read, whatever counts the text claims.
bool ParseFlightState(const std::string& text, Flight& flight, std::string& error);

} // namespace flock3d
