#pragma once

// The one table of a bird's fields, shared by both flocks.
//
// A bird file holds 30 lines: the header, then the first 29 fields below in
// their line order. Each row names a field once and says where it lives in
// each of the three structures that carry it: the file's own record (values as
// the lines hold them), the 3-D flock's BirdParams and the 2.5-D flock's
// DxBirdParams, with the unit each keeps it in; then the bar through which
// each flock's panel shows and edits it (range, step, label format). Two more
// rows follow the file's fields: the panel-only FlockWeight (3-D) and Scale
// (2.5-D). Reading, writing, the copies between the three structures, the
// clamping of loaded values and both panels walk this table; nothing lists the
// fields or their bars again.

#include "flock3d/bird_params.h"
#include "platform/number_text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace flock3d {

inline constexpr int BirdFileLineCount = 30;
inline constexpr const char* BirdFileHeader = "Version 1.0";

// One bird file as its lines hold it: texts as read (cut to MaxBirdText),
// numbers as converted, angles in degrees, line 15 as the real it is.
struct BirdFileRecord {
    std::string Header = BirdFileHeader; // line 1; read, never checked
    std::string Name;                    // 2
    std::string SongFile;                // 3
    std::string BodyFile;                // 4
    std::string TextureFile;             // 5
    int32_t Randomosity = 0;             // 6
    int32_t BirdCount = 0;               // 7
    int32_t Size = 0;                    // 8
    double Feed = 0;                     // 9
    double Sexy = 0;                     // 10
    int32_t WingColor = 0;               // 11
    int32_t BodyColor = 0;               // 12
    int32_t Activity = 0;                // 13
    double Energy = 0;                   // 14
    double Speed = 0;                    // 15
    double MinVelocity = 0;              // 16
    int32_t CopyRadius = 0;              // 17
    double CopyWeight = 0;               // 18
    double Glide = 0;                    // 19
    double TurnMoment = 0;               // 20
    int32_t CentroidRadius = 0;          // 21
    double CentroidWeight = 0;           // 22
    int32_t Ferocity = 0;                // 23
    double ViewDegrees = 0;              // 24
    int32_t VisualRadius = 0;            // 25
    double VisualWeight = 0;             // 26
    int32_t Tenacity = 0;                // 27
    double AvoidDegrees = 0;             // 28
    int32_t AvoidRadius = 0;             // 29
    double AvoidWeight = 0;              // 30
};

// What a line holds.
enum class FieldKind { Text, Whole, Real, Colour };

// How a structure keeps a field, against the file's value.
enum class FieldUnit {
    AsFile,     // the same value
    Radians,    // the file holds degrees
    Hundredths, // the structure holds the file's value times 100, whole
};

// How the 2.5-D flock writes a real line (the 3-D flock writes every real in
// the 23-character scientific form).
enum class RealForm { Fixed6, Fixed8, Scientific };

// How a bar position stands for a field's value as the file holds it (angles
// in degrees): the value times 1, 100 or 10000.
enum class BarStep { Whole, Hundredths, TenThousands };

constexpr double StepsPerUnit(BarStep step)
{
    switch (step) {
    case BarStep::Hundredths: return 100.0;
    case BarStep::TenThousands: return 10000.0;
    case BarStep::Whole: break;
    }
    return 1.0;
}

// One panel's bar for a field: its place in the panel (the number of the
// window's own name for the bar, -1 for none), the objectNames of the slider
// and its value label, the positions it offers and how the label shows a
// position ("%d" the position; "%f" the value with two decimals; "%W.Pf" the
// value W wide with P decimals). The 2.5-D panel also gives each bar a hint,
// a first position, a page and tick spacing and a help topic.
struct FieldBar {
    int Slot = -1;
    const char* TrackBar = nullptr;
    const char* Label = nullptr;
    int Min = 0;
    int Max = 0;
    const char* Format = "";
    const char* Hint = nullptr;
    int Start = 0;
    int PageSize = 10;
    int TickFrequency = 10;
    int HelpContext = 0;

    constexpr bool Shown() const { return Slot >= 0; }
};

// Where one field lives in structure P: exactly one of the pointers is set.
template <class P>
struct FieldPlace {
    std::string P::*Text = nullptr;
    int32_t P::*Whole = nullptr;
    double P::*Real = nullptr;
    uint32_t P::*Colour = nullptr;
    FieldUnit Unit = FieldUnit::AsFile;
};

struct BirdField {
    const char* Name;
    int Line;
    FieldKind Kind;
    FieldPlace<BirdFileRecord> File;
    FieldPlace<BirdParams> Bird3d;
    FieldPlace<flock25d::DxBirdParams> Bird25d;
    RealForm Form25d = RealForm::Fixed6;
    BarStep Step = BarStep::Whole;
    FieldBar Bar3d = {};
    FieldBar Bar25d = {};
};

namespace fields {

using R = BirdFileRecord;
using P = BirdParams;
using D = flock25d::DxBirdParams;
using K = FieldKind;
using U = FieldUnit;

template <class S>
constexpr FieldPlace<S> Text(std::string S::*member)
{
    return {.Text = member};
}
template <class S>
constexpr FieldPlace<S> Whole(int32_t S::*member, FieldUnit unit = FieldUnit::AsFile)
{
    return {.Whole = member, .Unit = unit};
}
template <class S>
constexpr FieldPlace<S> Real(double S::*member, FieldUnit unit = FieldUnit::AsFile)
{
    return {.Real = member, .Unit = unit};
}
template <class S>
constexpr FieldPlace<S> Colour(uint32_t S::*member)
{
    return {.Colour = member};
}

constexpr RealForm F6 = RealForm::Fixed6;
constexpr RealForm F8 = RealForm::Fixed8;
constexpr RealForm Sci = RealForm::Scientific;
constexpr BarStep Whole1 = BarStep::Whole;
constexpr BarStep By100 = BarStep::Hundredths;
constexpr BarStep By10000 = BarStep::TenThousands;

// The 3-D panel's bar.
constexpr FieldBar Bar3(BirdControl slot, const char* trackBar, const char* label, int min, int max, const char* format)
{
    return {
        .Slot = static_cast<int>(slot), .TrackBar = trackBar, .Label = label, .Min = min, .Max = max, .Format = format};
}
// The 2.5-D panel's bar.
constexpr FieldBar Bar25(flock25d::DxBar slot, const char* trackBar, const char* label, int min, int max,
                         const char* format, const char* hint, int start, int help, int page = 10, int tick = 10)
{
    return {.Slot = static_cast<int>(slot),
            .TrackBar = trackBar,
            .Label = label,
            .Min = min,
            .Max = max,
            .Format = format,
            .Hint = hint,
            .Start = start,
            .PageSize = page,
            .TickFrequency = tick,
            .HelpContext = help};
}
using C = BirdControl;
using X = flock25d::DxBar;

} // namespace fields

// The 29 fields of lines 2..30, in line order, then the two fields only a
// panel shows.
inline constexpr int PanelOnlyFieldCount = 2;
inline constexpr std::array<BirdField, BirdFileLineCount - 1 + PanelOnlyFieldCount> BirdTable{{
    // clang-format off
    {"Name",           2,  fields::K::Text,   fields::Text(&fields::R::Name),           fields::Text(&fields::P::Name),           fields::Text(&fields::D::Name)},
    {"SongFile",       3,  fields::K::Text,   fields::Text(&fields::R::SongFile),       fields::Text(&fields::P::SongFile),       fields::Text(&fields::D::SongFile)},
    {"BodyFile",       4,  fields::K::Text,   fields::Text(&fields::R::BodyFile),       fields::Text(&fields::P::BodyFile),       fields::Text(&fields::D::BodyFile)},
    {"TextureFile",    5,  fields::K::Text,   fields::Text(&fields::R::TextureFile),    fields::Text(&fields::P::TextureFile),    fields::Text(&fields::D::TextureFile)},
    {"Randomosity",    6,  fields::K::Whole,  fields::Whole(&fields::R::Randomosity),   fields::Whole(&fields::P::Randomosity),   fields::Whole(&fields::D::Randomosity), fields::F6, fields::Whole1,
        fields::Bar3(fields::C::Randomosity, "BirdsRandomosityTB", "RandomosityLabel", 1, 9, "Rand %d ")},
    {"BirdCount",      7,  fields::K::Whole,  fields::Whole(&fields::R::BirdCount),     fields::Whole(&fields::P::BirdCount),     fields::Whole(&fields::D::BirdCount)},
    {"Size",           8,  fields::K::Whole,  fields::Whole(&fields::R::Size),          fields::Whole(&fields::P::Size),          fields::Whole(&fields::D::Size), fields::F6, fields::Whole1,
        fields::Bar3(fields::C::Size, "BirdsSizeTB", "SizeLabel", 5, 99, "[Size %d ]"),
        fields::Bar25(fields::X::Size, "BirdsTailTB", "SizeLabel", 3, 99, "Size %d ", "Hummingbird .. Hawk", 14, 8012)},
    {"Feed",           9,  fields::K::Real,   fields::Real(&fields::R::Feed),           fields::Real(&fields::P::Feed),           fields::Real(&fields::D::Feed), fields::F6, fields::By100,
        fields::Bar3(fields::C::Feed, "dBirdsFeedTB", "FeedLabel", 1, 99, "Feed %f "),
        fields::Bar25(fields::X::Feed, "dBirdsFeedTB", "FeedLabel", 1, 99, "Feed %f ", "Feed if Hungry", 38, 8011)},
    {"Sexy",           10, fields::K::Real,   fields::Real(&fields::R::Sexy),           fields::Real(&fields::P::Sexy),           fields::Real(&fields::D::Sexy), fields::F6, fields::By100,
        fields::Bar3(fields::C::Sexy, "dBirdsSexyTB", "SexyLabel", 1, 99, "Sexy %f ")},
    {"WingColor",      11, fields::K::Colour, fields::Whole(&fields::R::WingColor),     fields::Colour(&fields::P::WingColor),    fields::Colour(&fields::D::WingColor)},
    {"BodyColor",      12, fields::K::Colour, fields::Whole(&fields::R::BodyColor),     fields::Colour(&fields::P::BodyColor),    fields::Colour(&fields::D::BodyColor)},
    {"Activity",       13, fields::K::Whole,  fields::Whole(&fields::R::Activity),      fields::Whole(&fields::P::Activity),      fields::Whole(&fields::D::Activity), fields::F6, fields::Whole1,
        fields::Bar3(fields::C::Activity, "BirdsActivityTB", "ActivityLabel", 10, 99, "Activity %d "),
        fields::Bar25(fields::X::Activity, "BirdsActivityTB", "ActivityLabel", 1, 99, "Activity %d ", "Flight...Feed", 88, 8019)},
    {"Energy",         14, fields::K::Real,   fields::Real(&fields::R::Energy),         fields::Real(&fields::P::Energy),         fields::Real(&fields::D::Energy), fields::F6, fields::By100,
        fields::Bar3(fields::C::Energy, "dBirdsEnergyTB", "EnergyLabel", 1, 99, "Energy %f ")},
    {"Speed",          15, fields::K::Real,   fields::Real(&fields::R::Speed),          fields::Real(&fields::P::Speed),          fields::Whole(&fields::D::Speed, fields::U::Hundredths), fields::F6, fields::By100,
        fields::Bar3(fields::C::Speed, "BirdsSpeedTB", "SpeedLabel", 1, 99, "Max %f "),
        fields::Bar25(fields::X::Speed, "BirdsSpeedTB", "SpeedLabel", 1, 200, "Speed %d ", "Dove..Hummingbird|", 75, 8020, 25, 25)},
    {"MinVelocity",    16, fields::K::Real,   fields::Real(&fields::R::MinVelocity),    fields::Real(&fields::P::MinVelocity),    fields::Real(&fields::D::MinVelocity), fields::F6, fields::By100,
        fields::Bar3(fields::C::MinVelocity, "dBirdsMinVTB", "HoverLabel", 1, 99, "Hover %f "),
        fields::Bar25(fields::X::MinVelocity, "dBirdsMinVTB", "HoverLabel", 2, 99, "Hover %f ", "Hover", 50, 8013)},
    {"CopyRadius",     17, fields::K::Whole,  fields::Whole(&fields::R::CopyRadius),    fields::Whole(&fields::P::CopyRadius),    fields::Whole(&fields::D::CopyRadius), fields::F6, fields::Whole1,
        fields::Bar3(fields::C::CopyRadius, "RCopyTB", "CopyLabel", 1, 99, "Copy %d "),
        fields::Bar25(fields::X::CopyRadius, "RCopyTB", "CopyLabel", 1, 99, "Copy %d ", "i like you", 60, 8028)},
    {"CopyWeight",     18, fields::K::Real,   fields::Real(&fields::R::CopyWeight),     fields::Real(&fields::P::CopyWeight),     fields::Real(&fields::D::CopyWeight), fields::F6, fields::By100,
        fields::Bar3(fields::C::CopyWeight, "dWCopyTB", "dWCopyTBLabel", 1, 99, "%f "),
        fields::Bar25(fields::X::CopyWeight, "dWCopyTB", "dWCopyTBLabel", 1, 99, "%f ", "how much?", 30, 8021)},
    {"Glide",          19, fields::K::Real,   fields::Real(&fields::R::Glide),          fields::Real(&fields::P::Glide),          fields::Real(&fields::D::Glide), fields::Sci, fields::By100,
        fields::Bar3(fields::C::Glide, "BirdsGlideTB", "GlideLabel", 1, 9, "Glide %f "),
        fields::Bar25(fields::X::Glide, "BirdsGlideTB", "GlideLabel", 1, 99, "Glide %f ", "Flap..Soar", 70, 8029)},
    {"TurnMoment",     20, fields::K::Real,   fields::Real(&fields::R::TurnMoment),     fields::Real(&fields::P::TurnMoment),     fields::Real(&fields::D::TurnMoment), fields::F6, fields::By100,
        fields::Bar3(fields::C::TurnMoment, "dBirdsMomentTB", "TurnLabel", 1, 99, "Turn %f "),
        fields::Bar25(fields::X::TurnMoment, "dBirdsMomentTB", "TurnLabel", 2, 99, "Turn %f ", "Turn ability", 90, 8014)},
    {"CentroidRadius", 21, fields::K::Whole,  fields::Whole(&fields::R::CentroidRadius),fields::Whole(&fields::P::CentroidRadius),fields::Whole(&fields::D::CentroidRadius), fields::F6, fields::Whole1,
        fields::Bar3(fields::C::CentroidRadius, "RCentroidTB", "CenterLabel", 1, 99, "Center %d "),
        fields::Bar25(fields::X::CentroidRadius, "RCentroidTB", "CenterLabel", 1, 99, "Center %d ", "i am leader", 50, 8022)},
    {"CentroidWeight", 22, fields::K::Real,   fields::Real(&fields::R::CentroidWeight), fields::Real(&fields::P::CentroidWeight), fields::Real(&fields::D::CentroidWeight), fields::F6, fields::By100,
        fields::Bar3(fields::C::CentroidWeight, "dWCentroidTB", "dWCentroidTBLabel", 1, 99, "%f "),
        fields::Bar25(fields::X::CentroidWeight, "dWCentroidTB", "dWCentroidTBLabel", 1, 99, "%f ", "too bossy", 40, 8023)},
    {"Ferocity",       23, fields::K::Whole,  fields::Whole(&fields::R::Ferocity),      fields::Whole(&fields::P::Ferocity),      fields::Whole(&fields::D::Ferocity), fields::F6, fields::Whole1,
        fields::Bar3(fields::C::Ferocity, "FerocityTB", "FerocityLabel", 1, 99, "Ferocity %d "),
        fields::Bar25(fields::X::Ferocity, "FerocityTB", "FerocityLabel", 1, 99, "Ferocity %d ", "not..Attack (kitty hawk Ferocity)", 10, 8030)},
    {"ViewAngle",      24, fields::K::Real,   fields::Real(&fields::R::ViewDegrees),    fields::Real(&fields::P::ViewAngle, fields::U::Radians), fields::Real(&fields::D::ViewAngle), fields::F8, fields::Whole1,
        fields::Bar3(fields::C::ViewAngle, "dBirdsViewTB", "ViewLabel", 1, 359, "View %d "),
        fields::Bar25(fields::X::ViewAngle, "dBirdsViewTB", "ViewLabel", 1, 359, "View %d ", "Sight", 270, 8015, 10, 36)},
    {"VisualRadius",   25, fields::K::Whole,  fields::Whole(&fields::R::VisualRadius),  fields::Whole(&fields::P::VisualRadius),  fields::Whole(&fields::D::VisualRadius), fields::F6, fields::Whole1,
        fields::Bar3(fields::C::VisualRadius, "RVisualTB", "VDistanceLabel", 1, 99, "Distance %d "),
        fields::Bar25(fields::X::VisualRadius, "RVisualTB", "VDistanceLabel", 1, 99, "Distance %d ", "ugly", 30, 8026)},
    {"VisualWeight",   26, fields::K::Real,   fields::Real(&fields::R::VisualWeight),   fields::Real(&fields::P::VisualWeight),   fields::Real(&fields::D::VisualWeight), fields::F6, fields::By100,
        fields::Bar3(fields::C::VisualWeight, "dWVisualTB", "dWVisualTBLabel", 1, 99, "%f "),
        fields::Bar25(fields::X::VisualWeight, "dWVisualTB", "dWVisualTBLabel", 1, 99, "%f ", "ugly ugly", 60, 8027)},
    {"Tenacity",       27, fields::K::Whole,  fields::Whole(&fields::R::Tenacity),      fields::Whole(&fields::P::Tenacity),      fields::Whole(&fields::D::Tenacity), fields::F6, fields::Whole1,
        fields::Bar3(fields::C::Tenacity, "TenacityTB", "DefendLabel", 1, 99, "Defend %d "),
        fields::Bar25(fields::X::Tenacity, "TenacityTB", "DefendLabel", 1, 99, "Defend %d ", "Reprisal Mocking bird revenge Tenacity", 15, 8031)},
    {"AvoidAngle",     28, fields::K::Real,   fields::Real(&fields::R::AvoidDegrees),   fields::Real(&fields::P::AvoidAngle, fields::U::Radians), fields::Real(&fields::D::AvoidAngle), fields::F8, fields::Whole1,
        fields::Bar3(fields::C::AvoidAngle, "dBirdsAvoidTB", "AvoidLabel", 1, 359, "Avoid %d "),
        fields::Bar25(fields::X::AvoidAngle, "dBirdsAvoidTB", "AvoidLabel", 1, 359, "Avoid %d ", "Sight", 90, 8016, 10, 36)},
    {"AvoidRadius",    29, fields::K::Whole,  fields::Whole(&fields::R::AvoidRadius),   fields::Whole(&fields::P::AvoidRadius),   fields::Whole(&fields::D::AvoidRadius), fields::F6, fields::Whole1,
        fields::Bar3(fields::C::AvoidRadius, "RAvoidTB", "ADistanceLabel", 1, 99, "Distance %d "),
        fields::Bar25(fields::X::AvoidRadius, "RAvoidTB", "ADistanceLabel", 1, 99, "Distance %d ", "keep away", 15, 8024)},
    {"AvoidWeight",    30, fields::K::Real,   fields::Real(&fields::R::AvoidWeight),    fields::Real(&fields::P::AvoidWeight),    fields::Real(&fields::D::AvoidWeight), fields::F6, fields::By100,
        fields::Bar3(fields::C::AvoidWeight, "dWAvoidTB", "dWAvoidTBLabel", 1, 99, "%f "),
        fields::Bar25(fields::X::AvoidWeight, "dWAvoidTB", "dWAvoidTBLabel", 1, 99, "%f ", "further", 90, 8025)},
    // Only a panel shows these; no file carries them.
    {"FlockWeight",    0,  fields::K::Real,   {},                                       fields::Real(&fields::P::FlockWeight),    {}, fields::F6, fields::By10000,
        fields::Bar3(fields::C::FlockWeight, "dBirdsFlockTB", "dBirdsFlockLabel", 0, 20, "%8.6f")},
    {"Scale",          0,  fields::K::Real,   {},                                       {},                                       fields::Real(&fields::D::Scale), fields::F6, fields::Whole1,
        {},
        fields::Bar25(fields::X::Scale, "BirdsScaleTB", "ScaleLabel", 10, 99, "Scale %d ", "See More Smaller", 20, 8008)},
    // clang-format on
}};

// The fields a bird file carries: lines 2..30.
inline constexpr std::span<const BirdField, BirdFileLineCount - 1> BirdFields{BirdTable.data(), BirdFileLineCount - 1};

// Every line from 2 to 30 once, in order, each field placed in all three
// structures by the same kind; the panel-only rows have no line and no place
// in the file; each panel numbers its bars 0, 1, 2, ... once each.
constexpr bool BirdFieldsAreWhole()
{
    int line = 2;
    for (const BirdField& f : BirdFields) {
        if (f.Line != line++)
            return false;
        const bool text = f.Kind == FieldKind::Text;
        if ((f.File.Text != nullptr) != text || (f.Bird3d.Text != nullptr) != text ||
            (f.Bird25d.Text != nullptr) != text)
            return false;
    }
    for (std::size_t i = BirdFields.size(); i < BirdTable.size(); ++i) {
        const BirdField& f = BirdTable[i];
        if (f.Line != 0 || f.File.Real || f.File.Whole || f.File.Text || f.File.Colour)
            return false;
    }
    auto slotsOnce = [](auto bar, int count) {
        for (int slot = 0; slot < count; ++slot) {
            int seen = 0;
            for (const BirdField& f : BirdTable)
                seen += bar(f).Slot == slot ? 1 : 0;
            if (seen != 1)
                return false;
        }
        int shown = 0;
        for (const BirdField& f : BirdTable)
            shown += bar(f).Shown() ? 1 : 0;
        return shown == count;
    };
    return line == BirdFileLineCount + 1 && slotsOnce([](const BirdField& f) { return f.Bar3d; }, BirdControlCount) &&
           slotsOnce([](const BirdField& f) { return f.Bar25d; }, flock25d::DxBarCount);
}
static_assert(BirdFieldsAreWhole());

// The structure's place of a field.
template <class S>
constexpr const FieldPlace<S>& PlaceIn(const BirdField& field);
template <>
constexpr const FieldPlace<BirdFileRecord>& PlaceIn<BirdFileRecord>(const BirdField& field)
{
    return field.File;
}
template <>
constexpr const FieldPlace<BirdParams>& PlaceIn<BirdParams>(const BirdField& field)
{
    return field.Bird3d;
}
template <>
constexpr const FieldPlace<flock25d::DxBirdParams>& PlaceIn<flock25d::DxBirdParams>(const BirdField& field)
{
    return field.Bird25d;
}

// The field's value as the file holds it (texts are carried beside, see
// CopyBirdFields).
template <class S>
double FileValue(const BirdField& field, const S& from)
{
    const FieldPlace<S>& place = PlaceIn<S>(field);
    double value = 0;
    if (place.Whole)
        value = from.*place.Whole;
    else if (place.Real)
        value = from.*place.Real;
    else if (place.Colour)
        value = from.*place.Colour;
    switch (place.Unit) {
    case FieldUnit::Radians: return RadiansToDegrees(value);
    case FieldUnit::Hundredths: return value / 100.0;
    case FieldUnit::AsFile: break;
    }
    return value;
}

// Stores a value as the file holds it into the field's place in `to`.
// Whole places take the value as the whole number it is (Hundredths rounded
// to the nearest, halves to even; NaN as 0); colours keep their low 24 bits.
template <class S>
void StoreFileValue(const BirdField& field, S& to, double value)
{
    const FieldPlace<S>& place = PlaceIn<S>(field);
    switch (place.Unit) {
    case FieldUnit::Radians: value = DegreesToRadians(value); break;
    case FieldUnit::Hundredths:
        value = value * 100.0;
        value = std::isnan(value) ? 0.0 : std::nearbyint(std::fmin(std::fmax(value, -1.0e9), 1.0e9));
        break;
    case FieldUnit::AsFile: break;
    }
    if (place.Real)
        to.*place.Real = value;
    else if (place.Whole)
        to.*place.Whole = platform::truncateToInt(value);
    else if (place.Colour)
        to.*place.Colour = static_cast<uint32_t>(static_cast<int64_t>(value)) & 0xFFFFFFu;
}

// Copies every field of the bird file from one structure to another, each in
// the unit its target keeps. Fields neither structure's file carries are left.
template <class To, class From>
void CopyBirdFields(const From& from, To& to)
{
    for (const BirdField& field : BirdFields) {
        if (field.Kind == FieldKind::Text)
            to.*PlaceIn<To>(field).Text = from.*PlaceIn<From>(field).Text;
        else
            StoreFileValue(field, to, FileValue(field, from));
    }
}

// ------------------------------------------------------------------ the bars

// The bar of a field in the panel that edits structure S (the 3-D panel edits
// BirdParams, the 2.5-D panel DxBirdParams).
template <class S>
constexpr const FieldBar& BarIn(const BirdField& field);
template <>
constexpr const FieldBar& BarIn<BirdParams>(const BirdField& field)
{
    return field.Bar3d;
}
template <>
constexpr const FieldBar& BarIn<flock25d::DxBirdParams>(const BirdField& field)
{
    return field.Bar25d;
}

// The position S's panel gives the field: its value in bar steps, NaN and
// anything beyond the bar at the bar's ends. The 3-D panel rounds to the
// nearest position, halves to even; the 2.5-D panel rounds hundredths that
// way and truncates whole values and angles.
template <class S>
int BarPositionOf(const BirdField& field, const S& params)
{
    const FieldBar& bar = BarIn<S>(field);
    const double value = FileValue(field, params) * StepsPerUnit(field.Step);
    if (!(value > bar.Min)) // NaN as well
        return bar.Min;
    if (value >= bar.Max)
        return bar.Max;
    constexpr bool truncatesWhole = std::is_same_v<S, flock25d::DxBirdParams>;
    const double onGrid = truncatesWhole && field.Step == BarStep::Whole
                              ? std::trunc(value)
                              : static_cast<double>(platform::roundHalfEven(value));
    return static_cast<int>(std::fmin(std::fmax(onGrid, bar.Min), bar.Max));
}

// The plain store of a bar position into the field of `params`.
template <class S>
void StoreBarPosition(const BirdField& field, S& params, int position)
{
    StoreFileValue(field, params, position / StepsPerUnit(field.Step));
}

// The value label of `bar` at `position` ("Feed 0.38 ", "[Size 34 ]", "0.000500").
inline std::string BarLabelText(const BirdField& field, const FieldBar& bar, int position)
{
    const std::string format = bar.Format;
    const std::size_t at = format.find('%');
    if (at == std::string::npos)
        return format;
    std::size_t end = at + 1;
    int width = 0, decimals = -1;
    while (end < format.size() && format[end] >= '0' && format[end] <= '9')
        width = width * 10 + (format[end++] - '0');
    if (end < format.size() && format[end] == '.') {
        decimals = 0;
        while (++end < format.size() && format[end] >= '0' && format[end] <= '9')
            decimals = decimals * 10 + (format[end] - '0');
    }
    if (end >= format.size())
        return format;
    const double value = position / StepsPerUnit(field.Step);
    std::string shown;
    if (format[end] == 'd')
        shown = platform::formatInteger(position);
    else if (decimals < 0)
        shown = platform::formatTwoDecimals(value);
    else
        shown = platform::formatFixed(value, width, decimals);
    return format.substr(0, at) + shown + format.substr(end + 1);
}

// ---------------------------------------------------------------- the reports

// One line of a bird report: a label, then the value of the named field (no
// field: the label alone).
struct ReportLine {
    const char* Label = "";
    const char* Field = nullptr;
};

// The row of the field named `name`.
constexpr const BirdField* FieldNamed(std::string_view name)
{
    for (const BirdField& field : BirdTable)
        if (name == field.Name)
            return &field;
    return nullptr;
}

// The lines both flocks' reports end with: the flight's rules.
inline constexpr std::array<ReportLine, 19> FlightReportLines{{
    {" Min Velocity  ", "MinVelocity"},
    {" Copy Radius  ", "CopyRadius"},
    {" Copy Weight  ", "CopyWeight"},
    {" "},
    {"Bird Glide  ", "Glide"},
    {" Turn Moment Velocity  ", "TurnMoment"},
    {" Centroid Radius  ", "CentroidRadius"},
    {" Centroid Weight  ", "CentroidWeight"},
    {" "},
    {"Bird Ferocity  ", "Ferocity"},
    {" View Degrees  ", "ViewAngle"},
    {" Visual Radius  ", "VisualRadius"},
    {" Visual Weight  ", "VisualWeight"},
    {" "},
    {"Bird Tenacity  ", "Tenacity"},
    {" Avoid Degrees  ", "AvoidAngle"},
    {" Avoid Radius  ", "AvoidRadius"},
    {" Avoid Weight  ", "AvoidWeight"},
    {" "},
}};

// A report's own head followed by the flight lines.
template <std::size_t N>
constexpr std::array<ReportLine, N + FlightReportLines.size()> WithFlightLines(const std::array<ReportLine, N>& head)
{
    std::array<ReportLine, N + FlightReportLines.size()> lines{};
    std::size_t at = 0;
    for (const ReportLine& line : head)
        lines[at++] = line;
    for (const ReportLine& line : FlightReportLines)
        lines[at++] = line;
    return lines;
}

// Whether every field a layout names is in the table and kept by S.
template <class S, std::size_t N>
constexpr bool LayoutFits(const std::array<ReportLine, N>& layout)
{
    for (const ReportLine& line : layout) {
        if (!line.Field)
            continue;
        const BirdField* field = FieldNamed(line.Field);
        if (!field)
            return false;
        const FieldPlace<S>& place = PlaceIn<S>(*field);
        if (!place.Text && !place.Whole && !place.Real && !place.Colour)
            return false;
    }
    return true;
}

// A field's value as a report shows it: texts on one line, whole values and
// colours as the structure keeps them, reals as the file holds them (angles in
// degrees) in fixed form with three decimals, angles two places wider.
template <class S>
std::string ReportValue(const BirdField& field, const S& params)
{
    const FieldPlace<S>& place = PlaceIn<S>(field);
    if (place.Text) {
        std::string line = params.*place.Text;
        for (char& c : line)
            if (c == '\r' || c == '\n')
                c = ' ';
        return line;
    }
    if (place.Whole)
        return platform::formatInteger(params.*place.Whole);
    if (place.Colour)
        return platform::formatInteger(params.*place.Colour);
    return platform::formatFixed(FileValue(field, params), field.Form25d == RealForm::Fixed8 ? 8 : 6, 3);
}

// The report of `params` in the given layout, each line ended by CR LF.
template <class S, std::size_t N>
std::string FormatReport(const std::array<ReportLine, N>& layout, const S& params)
{
    std::string text;
    for (const ReportLine& line : layout) {
        text += line.Label;
        if (line.Field)
            text += ReportValue(*FieldNamed(line.Field), params);
        text += "\r\n";
    }
    return text;
}

} // namespace flock3d
