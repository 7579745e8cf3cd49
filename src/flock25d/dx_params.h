#pragma once

// The parameter set of the 2.5-D flock, the records of the flocks of a frenzy,
// and the track bars through which the window shows and edits the parameters.
//
// Angles stay in degrees here; the flat steering converts them itself, so no
// run ever leaves radians behind in the parameters.

#include "flock3d/bird_params.h"
#include "platform/colour.h"

#include <array>
#include <cstdint>
#include <string>

namespace flock25d {

inline constexpr double Pi = 3.14159265358979323846;

// DxBirdParams, the parameter set, is defined beside the 3-D flock's
// BirdParams (flock3d/bird_params.h): one field table (flock3d/bird_fields.h)
// describes both.

// The wing beat's range and the distance from the head to the wing root, both
// derived from a body size.
inline int32_t FlapRangeOf(int32_t size) { return size + size / 2; }
inline int32_t MidBodyOf(int32_t size) { return size + (size - FlapRangeOf(size)) / 2; }

// One flock of a frenzy run: its parameters (the name cut to FlockNameLength
// characters) and what the run keeps of the flock besides.
struct DxFlockRecord : DxBirdParams {
    int32_t MidBody = 0, FlapRange = 0;
    double SumX = 0, SumY = 0, SumZ = 0, SumVx = 0, SumVy = 0, SumVz = 0;
};

inline constexpr std::size_t FlockNameLength = 15;
// `SetBirdsDatatoArray`: the parameters as a flock record (name cut to 15
// characters; MidBody and FlapRange are filled when a scenario starts).
DxFlockRecord FlockRecordOf(const DxBirdParams& params);

// A bar of the panel as the window builds it. Every value here comes from the
// bird's field table (flock3d/bird_fields.h), where the bar is described once.
struct DxBarSpec {
    DxBar Bar;
    const char* TrackBar; // objectName of the slider
    const char* Label;    // objectName of its value label
    const char* Hint;
    int Min;
    int Max;
    int Start;
    int PageSize;
    int TickFrequency;
    const char* Format; // %d = position, %f = value with two decimals
    int HelpContext;
    const char* Field; // the DxBirdParams field it edits, as the bird file's field table names it
    const flock3d::BirdField* Row;
};

const std::array<DxBarSpec, DxBarCount>& DxBars();
const DxBarSpec& SpecOf(DxBar bar);

// The position a bar takes to show its parameter: hundredths rounded to the
// nearest (so load and save change no value), whole values and angles
// truncated, then kept within the bar's range.
int BarPosition(const DxBirdParams& params, DxBar bar);
// The plain store of a position into its parameter (no coupling rules).
void StoreBar(DxBirdParams& params, DxBar bar, int position);
// The value label for a position ("Feed 0.38 ", "Speed 75 ", "0.30 ").
std::string BarLabel(DxBar bar, int position);

// What the panel makes of a parameter set when it is shown and read back:
// every barred field on its bar's grid and in its range (the size first, then
// the two radii that may not lie below it). Fields without a bar are kept.
DxBirdParams ThroughPanel(const DxBirdParams& params);

// Bird counts: the count box takes 1..99 (more is cut to 99); the count button
// raises anything below 4 to 4. Nothing below 1 is accepted.
inline constexpr int32_t MaxBirdCount = 99;
inline constexpr int32_t MinButtonBirdCount = 4;

} // namespace flock25d
