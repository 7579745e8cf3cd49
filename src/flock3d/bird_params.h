#pragma once

// The parameter set of one flock of the 3-D flock, its defaults, and the grid of
// track bars through which the flock window shows and edits it.
//
// Every flock has its own BirdParams; all birds of a flock share it. Angles are
// held in radians here and shown and stored in degrees. The track bars hold
// integers: reals are shown times 100 (FlockWeight times 10000), angles in whole
// degrees, so a value "on the control grid" is one a bar position can express.

#include "platform/colour.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace flock3d {

inline constexpr double Pi = 3.14159265358979323846;
inline double DegreesToRadians(double degrees) { return degrees * Pi / 180.0; }
inline double RadiansToDegrees(double radians) { return radians * 180.0 / Pi; }

// Texts of a parameter set hold at most this many bytes; longer texts are cut.
inline constexpr std::size_t MaxBirdText = 255;
// Cuts `text` to MaxBirdText bytes without splitting a UTF-8 sequence.
std::string CutBirdText(std::string_view text);

// A flock larger than this is refused when it is read from a file.
inline constexpr int32_t MaxFileBirdCount = 10000;
// The most birds a flight holds, all its flocks together: the flock window's
// cap. Flocks that would pass it are cut (and said so) when they are loaded.
inline constexpr int32_t MaxFlightBirds = MaxFileBirdCount;

struct BirdParams {
    std::string Name = "Cardinal.brd";
    std::string SongFile = "Cardinal.wav";
    std::string BodyFile = "Cardinal.3ds";
    std::string TextureFile = "Cardinal.bmp";
    int32_t Randomosity = 2;
    int32_t BirdCount = 20;
    int32_t Size = 34;
    double Feed = 0.38;
    double Sexy = 0.24;
    uint32_t WingColor = 128; // back faces (under side), dark red
    uint32_t BodyColor = 255; // front faces (top side), red
    int32_t Activity = 84;
    double Energy = 0.78;
    double Speed = 0.35;
    double MinVelocity = 0.25;
    int32_t CopyRadius = 60;
    double CopyWeight = 0.3;
    double Glide = 0.02;
    double TurnMoment = 0.9;
    int32_t CentroidRadius = 66;
    double CentroidWeight = 0.4;
    int32_t Ferocity = 10;
    double ViewAngle = DegreesToRadians(270);
    int32_t VisualRadius = 30;
    double VisualWeight = 0.6;
    int32_t Tenacity = 15;
    double AvoidAngle = DegreesToRadians(90);
    int32_t AvoidRadius = 35;
    double AvoidWeight = 0.6;
    // Pull towards the flock's averages; never stored in a bird file.
    double FlockWeight = 0.0;
    // Mean position x, y, z and mean velocity x, y, z of the flying birds,
    // rebuilt every frame.
    std::array<double, 6> FlockAverage{};
};

// The track bars of the control panel that edit a BirdParams, in panel order.
enum class BirdControl {
    Randomosity,
    Size,
    Feed,
    Sexy,
    Energy,
    Activity,
    Speed,
    MinVelocity,
    CopyRadius,
    CopyWeight,
    Glide,
    TurnMoment,
    FlockWeight,
    CentroidRadius,
    CentroidWeight,
    Ferocity,
    ViewAngle,
    VisualRadius,
    VisualWeight,
    Tenacity,
    AvoidAngle,
    AvoidRadius,
    AvoidWeight,
};
inline constexpr int BirdControlCount = 23;

struct BirdField;

// A bar of the panel as the window builds it: its place, the objectNames of
// the slider and its value label, and its range. Every value here comes from
// the bird's field table (bird_fields.h), where the bar is described once.
struct BirdControlSpec {
    BirdControl Control;
    const char* TrackBar; // objectName of the track bar
    const char* Label;    // objectName of its label
    const char* Field;    // the BirdParams field it edits
    int Min;
    int Max;
    const char* Format; // label text; %d = position, %f = value with two decimals
    const BirdField* Row;
};

const std::array<BirdControlSpec, BirdControlCount>& BirdControls();
const BirdControlSpec& SpecOf(BirdControl control);

// The position a bar takes to show the field: scaled and rounded, halves to
// even, and kept within the bar's range (a bar cannot show more).
int ControlPosition(const BirdParams& params, BirdControl control);
// The plain store of a bar position into the field (no coupling rules).
void StoreControl(BirdParams& params, BirdControl control, int position);
// The label text for a bar position ("Feed 0.38 ", "[Size 34 ]", "0.000500").
std::string ControlLabel(BirdControl control, int position);

// Brings every barred field onto the control grid and into its bar's range,
// then keeps MinVelocity below Speed (hover lowered one step below speed; a
// speed of one step is raised to two). The same values come out whatever the
// bars showed before, so loading a flock is deterministic. Appends a note for
// every field that lay outside its range.
void QuantiseToControls(BirdParams& params, std::vector<std::string>* notes = nullptr);

} // namespace flock3d

namespace flock25d {

// The parameter set of the 2.5-D flock. It shares the bird file with the 3-D
// flock's BirdParams, so it lives here, where one field table (bird_fields.h)
// describes both. Angles stay in degrees; Speed is whole (the file's line
// times 100).
// The twenty track bars of the 2.5-D control panel, in panel order.
enum class DxBar {
    Scale,
    Size,
    Feed,
    Activity,
    Speed,
    MinVelocity,
    CopyRadius,
    CopyWeight,
    Glide,
    TurnMoment,
    CentroidRadius,
    CentroidWeight,
    Ferocity,
    ViewAngle,
    VisualRadius,
    VisualWeight,
    Tenacity,
    AvoidAngle,
    AvoidRadius,
    AvoidWeight,
};
inline constexpr int DxBarCount = 20;

struct DxBirdParams {
    std::string Name = "Big Red.brd";
    std::string SongFile = "Big Red.wav";
    std::string BodyFile = "Big Red.3ds";    // carried through the file only
    std::string TextureFile = "Big Red.bmp"; // carried through the file only
    int32_t Randomosity = 2;                 // carried through the file only
    int32_t BirdCount = 20;
    int32_t Size = 14;
    double Feed = 0.38;
    double Sexy = 0.24; // carried through the file only
    platform::Colour WingColor = 255;
    platform::Colour BodyColor = 128;
    int32_t Activity = 88;
    double Energy = 0.78; // carried through the file only
    int32_t Speed = 75;
    double MinVelocity = 0.5;
    int32_t CopyRadius = 60;
    double CopyWeight = 0.3;
    double Glide = 0.7;
    double TurnMoment = 0.9;
    int32_t CentroidRadius = 50;
    double CentroidWeight = 0.4;
    int32_t Ferocity = 10;
    double ViewAngle = 270; // degrees
    int32_t VisualRadius = 30;
    double VisualWeight = 0.6;
    int32_t Tenacity = 15;
    double AvoidAngle = 90; // degrees
    int32_t AvoidRadius = 15;
    double AvoidWeight = 0.9;
    double Scale = 20; // perspective zoom; not part of the bird file
};

} // namespace flock25d
