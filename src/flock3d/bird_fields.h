#pragma once

// The one table of the bird file's fields, shared by both flocks.
//
// A bird file holds 30 lines: the header, then the 29 fields below in their
// line order. Each row names a field once and says where it lives in each of
// the three structures that carry it: the file's own record (values as the
// lines hold them), the 3-D flock's BirdParams and the 2.5-D flock's
// DxBirdParams, with the unit each keeps it in. Reading, writing and the
// copies between the three walk this table; nothing lists the fields again.

#include "flock3d/bird_params.h"
#include "platform/number_text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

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

} // namespace fields

// The 29 fields of lines 2..30, in line order.
inline constexpr std::array<BirdField, BirdFileLineCount - 1> BirdFields{{
    // clang-format off
    {"Name",           2,  fields::K::Text,   fields::Text(&fields::R::Name),           fields::Text(&fields::P::Name),           fields::Text(&fields::D::Name)},
    {"SongFile",       3,  fields::K::Text,   fields::Text(&fields::R::SongFile),       fields::Text(&fields::P::SongFile),       fields::Text(&fields::D::SongFile)},
    {"BodyFile",       4,  fields::K::Text,   fields::Text(&fields::R::BodyFile),       fields::Text(&fields::P::BodyFile),       fields::Text(&fields::D::BodyFile)},
    {"TextureFile",    5,  fields::K::Text,   fields::Text(&fields::R::TextureFile),    fields::Text(&fields::P::TextureFile),    fields::Text(&fields::D::TextureFile)},
    {"Randomosity",    6,  fields::K::Whole,  fields::Whole(&fields::R::Randomosity),   fields::Whole(&fields::P::Randomosity),   fields::Whole(&fields::D::Randomosity)},
    {"BirdCount",      7,  fields::K::Whole,  fields::Whole(&fields::R::BirdCount),     fields::Whole(&fields::P::BirdCount),     fields::Whole(&fields::D::BirdCount)},
    {"Size",           8,  fields::K::Whole,  fields::Whole(&fields::R::Size),          fields::Whole(&fields::P::Size),          fields::Whole(&fields::D::Size)},
    {"Feed",           9,  fields::K::Real,   fields::Real(&fields::R::Feed),           fields::Real(&fields::P::Feed),           fields::Real(&fields::D::Feed)},
    {"Sexy",           10, fields::K::Real,   fields::Real(&fields::R::Sexy),           fields::Real(&fields::P::Sexy),           fields::Real(&fields::D::Sexy)},
    {"WingColor",      11, fields::K::Colour, fields::Whole(&fields::R::WingColor),     fields::Colour(&fields::P::WingColor),    fields::Colour(&fields::D::WingColor)},
    {"BodyColor",      12, fields::K::Colour, fields::Whole(&fields::R::BodyColor),     fields::Colour(&fields::P::BodyColor),    fields::Colour(&fields::D::BodyColor)},
    {"Activity",       13, fields::K::Whole,  fields::Whole(&fields::R::Activity),      fields::Whole(&fields::P::Activity),      fields::Whole(&fields::D::Activity)},
    {"Energy",         14, fields::K::Real,   fields::Real(&fields::R::Energy),         fields::Real(&fields::P::Energy),         fields::Real(&fields::D::Energy)},
    {"Speed",          15, fields::K::Real,   fields::Real(&fields::R::Speed),          fields::Real(&fields::P::Speed),          fields::Whole(&fields::D::Speed, fields::U::Hundredths)},
    {"MinVelocity",    16, fields::K::Real,   fields::Real(&fields::R::MinVelocity),    fields::Real(&fields::P::MinVelocity),    fields::Real(&fields::D::MinVelocity)},
    {"CopyRadius",     17, fields::K::Whole,  fields::Whole(&fields::R::CopyRadius),    fields::Whole(&fields::P::CopyRadius),    fields::Whole(&fields::D::CopyRadius)},
    {"CopyWeight",     18, fields::K::Real,   fields::Real(&fields::R::CopyWeight),     fields::Real(&fields::P::CopyWeight),     fields::Real(&fields::D::CopyWeight)},
    {"Glide",          19, fields::K::Real,   fields::Real(&fields::R::Glide),          fields::Real(&fields::P::Glide),          fields::Real(&fields::D::Glide), RealForm::Scientific},
    {"TurnMoment",     20, fields::K::Real,   fields::Real(&fields::R::TurnMoment),     fields::Real(&fields::P::TurnMoment),     fields::Real(&fields::D::TurnMoment)},
    {"CentroidRadius", 21, fields::K::Whole,  fields::Whole(&fields::R::CentroidRadius),fields::Whole(&fields::P::CentroidRadius),fields::Whole(&fields::D::CentroidRadius)},
    {"CentroidWeight", 22, fields::K::Real,   fields::Real(&fields::R::CentroidWeight), fields::Real(&fields::P::CentroidWeight), fields::Real(&fields::D::CentroidWeight)},
    {"Ferocity",       23, fields::K::Whole,  fields::Whole(&fields::R::Ferocity),      fields::Whole(&fields::P::Ferocity),      fields::Whole(&fields::D::Ferocity)},
    {"ViewAngle",      24, fields::K::Real,   fields::Real(&fields::R::ViewDegrees),    fields::Real(&fields::P::ViewAngle, fields::U::Radians), fields::Real(&fields::D::ViewAngle), RealForm::Fixed8},
    {"VisualRadius",   25, fields::K::Whole,  fields::Whole(&fields::R::VisualRadius),  fields::Whole(&fields::P::VisualRadius),  fields::Whole(&fields::D::VisualRadius)},
    {"VisualWeight",   26, fields::K::Real,   fields::Real(&fields::R::VisualWeight),   fields::Real(&fields::P::VisualWeight),   fields::Real(&fields::D::VisualWeight)},
    {"Tenacity",       27, fields::K::Whole,  fields::Whole(&fields::R::Tenacity),      fields::Whole(&fields::P::Tenacity),      fields::Whole(&fields::D::Tenacity)},
    {"AvoidAngle",     28, fields::K::Real,   fields::Real(&fields::R::AvoidDegrees),   fields::Real(&fields::P::AvoidAngle, fields::U::Radians), fields::Real(&fields::D::AvoidAngle), RealForm::Fixed8},
    {"AvoidRadius",    29, fields::K::Whole,  fields::Whole(&fields::R::AvoidRadius),   fields::Whole(&fields::P::AvoidRadius),   fields::Whole(&fields::D::AvoidRadius)},
    {"AvoidWeight",    30, fields::K::Real,   fields::Real(&fields::R::AvoidWeight),    fields::Real(&fields::P::AvoidWeight),    fields::Real(&fields::D::AvoidWeight)},
    // clang-format on
}};

// Every line from 2 to 30 once, in order, each field placed in all three
// structures by the same kind.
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
    return line == BirdFileLineCount + 1;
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

} // namespace flock3d
