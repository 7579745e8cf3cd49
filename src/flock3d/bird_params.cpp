#include "flock3d/bird_params.h"

#include "flock3d/bird_fields.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>

namespace flock3d {

std::string CutBirdText(std::string_view text)
{
    if (text.size() <= MaxBirdText)
        return std::string(text);
    std::size_t end = MaxBirdText;
    // Step back over UTF-8 continuation bytes so no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

namespace {

using C = BirdControl;
using S = ControlScale;

const std::array<BirdControlSpec, BirdControlCount> Controls{{
    {C::Randomosity, "BirdsRandomosityTB", "RandomosityLabel", "Randomosity", 1, 9, S::Whole, "Rand %d "},
    {C::Size, "BirdsSizeTB", "SizeLabel", "Size", 5, 99, S::Whole, "[Size %d ]"},
    {C::Feed, "dBirdsFeedTB", "FeedLabel", "Feed", 1, 99, S::Hundredths, "Feed %f "},
    {C::Sexy, "dBirdsSexyTB", "SexyLabel", "Sexy", 1, 99, S::Hundredths, "Sexy %f "},
    {C::Energy, "dBirdsEnergyTB", "EnergyLabel", "Energy", 1, 99, S::Hundredths, "Energy %f "},
    {C::Activity, "BirdsActivityTB", "ActivityLabel", "Activity", 10, 99, S::Whole, "Activity %d "},
    {C::Speed, "BirdsSpeedTB", "SpeedLabel", "Speed", 1, 99, S::Hundredths, "Max %f "},
    {C::MinVelocity, "dBirdsMinVTB", "HoverLabel", "MinVelocity", 1, 99, S::Hundredths, "Hover %f "},
    {C::CopyRadius, "RCopyTB", "CopyLabel", "CopyRadius", 1, 99, S::Whole, "Copy %d "},
    {C::CopyWeight, "dWCopyTB", "dWCopyTBLabel", "CopyWeight", 1, 99, S::Hundredths, "%f "},
    {C::Glide, "BirdsGlideTB", "GlideLabel", "Glide", 1, 9, S::Hundredths, "Glide %f "},
    {C::TurnMoment, "dBirdsMomentTB", "TurnLabel", "TurnMoment", 1, 99, S::Hundredths, "Turn %f "},
    {C::FlockWeight, "dBirdsFlockTB", "dBirdsFlockLabel", "FlockWeight", 0, 20, S::TenThousands, ""},
    {C::CentroidRadius, "RCentroidTB", "CenterLabel", "CentroidRadius", 1, 99, S::Whole, "Center %d "},
    {C::CentroidWeight, "dWCentroidTB", "dWCentroidTBLabel", "CentroidWeight", 1, 99, S::Hundredths, "%f "},
    {C::Ferocity, "FerocityTB", "FerocityLabel", "Ferocity", 1, 99, S::Whole, "Ferocity %d "},
    {C::ViewAngle, "dBirdsViewTB", "ViewLabel", "ViewAngle", 1, 359, S::Degrees, "View %d "},
    {C::VisualRadius, "RVisualTB", "VDistanceLabel", "VisualRadius", 1, 99, S::Whole, "Distance %d "},
    {C::VisualWeight, "dWVisualTB", "dWVisualTBLabel", "VisualWeight", 1, 99, S::Hundredths, "%f "},
    {C::Tenacity, "TenacityTB", "DefendLabel", "Tenacity", 1, 99, S::Whole, "Defend %d "},
    {C::AvoidAngle, "dBirdsAvoidTB", "AvoidLabel", "AvoidAngle", 1, 359, S::Degrees, "Avoid %d "},
    {C::AvoidRadius, "RAvoidTB", "ADistanceLabel", "AvoidRadius", 1, 99, S::Whole, "Distance %d "},
    {C::AvoidWeight, "dWAvoidTB", "dWAvoidTBLabel", "AvoidWeight", 1, 99, S::Hundredths, "%f "},
}};

// Where the field a bar edits lives: found by name in the bird file's field
// table; FlockWeight is the one barred field no file carries.
const FieldPlace<BirdParams>& PlaceOf(BirdControl c)
{
    static const std::array<FieldPlace<BirdParams>, BirdControlCount> places = [] {
        std::array<FieldPlace<BirdParams>, BirdControlCount> found{};
        for (const BirdControlSpec& spec : Controls) {
            auto& place = found[static_cast<std::size_t>(spec.Control)];
            if (spec.Control == C::FlockWeight)
                place.Real = &BirdParams::FlockWeight;
            for (const BirdField& field : BirdFields)
                if (std::string_view(field.Name) == spec.Field)
                    place = field.Bird3d;
        }
        return found;
    }();
    return places[static_cast<std::size_t>(c)];
}

int32_t* WholeField(BirdParams& p, BirdControl c)
{
    const auto& place = PlaceOf(c);
    return place.Whole ? &(p.*place.Whole) : nullptr;
}

double* RealField(BirdParams& p, BirdControl c) { return &(p.*PlaceOf(c).Real); }

// The field in bar units, before rounding.
double Scaled(const BirdParams& params, BirdControl c)
{
    auto& p = const_cast<BirdParams&>(params);
    if (int32_t* whole = WholeField(p, c))
        return *whole;
    const double value = *RealField(p, c);
    switch (SpecOf(c).Scale) {
    case S::Hundredths: return value * 100.0;
    case S::TenThousands: return value * 10000.0;
    case S::Degrees: return RadiansToDegrees(value);
    case S::Whole: break;
    }
    return value;
}

std::string FormatValue(double value) { return platform::formatTwoDecimals(value); }

// A value in the field's own units, for notes ("0.38", "270 degrees").
std::string FieldText(const BirdControlSpec& spec, double scaled)
{
    switch (spec.Scale) {
    case S::Hundredths: return platform::formatGeneral(scaled / 100.0, 6);
    case S::TenThousands: return platform::formatGeneral(scaled / 10000.0, 6);
    case S::Degrees: return platform::formatGeneral(scaled, 6) + " degrees";
    case S::Whole: break;
    }
    return platform::formatGeneral(scaled, 6);
}

} // namespace

const std::array<BirdControlSpec, BirdControlCount>& BirdControls() { return Controls; }

const BirdControlSpec& SpecOf(BirdControl control) { return Controls[static_cast<std::size_t>(control)]; }

int ControlPosition(const BirdParams& params, BirdControl control)
{
    const auto& spec = SpecOf(control);
    const double scaled = Scaled(params, control);
    if (!(scaled >= spec.Min)) // NaN as well
        return spec.Min;
    if (scaled > spec.Max)
        return spec.Max;
    return static_cast<int>(std::clamp<int64_t>(platform::roundHalfEven(scaled), spec.Min, spec.Max));
}

void StoreControl(BirdParams& params, BirdControl control, int position)
{
    if (int32_t* whole = WholeField(params, control)) {
        *whole = position;
        return;
    }
    double& field = *RealField(params, control);
    switch (SpecOf(control).Scale) {
    case S::Hundredths: field = position / 100.0; break;
    case S::TenThousands: field = position / 10000.0; break;
    case S::Degrees: field = DegreesToRadians(position); break;
    case S::Whole: field = position; break;
    }
}

std::string ControlLabel(BirdControl control, int position)
{
    const auto& spec = SpecOf(control);
    if (spec.Scale == S::TenThousands)
        return platform::formatFixed(position / 10000.0, 8, 6);
    std::string text(spec.Format);
    if (const auto at = text.find("%d"); at != std::string::npos)
        return text.replace(at, 2, std::to_string(position));
    if (const auto at = text.find("%f"); at != std::string::npos)
        return text.replace(at, 2, FormatValue(position / 100.0));
    return text;
}

void QuantiseToControls(BirdParams& params, std::vector<std::string>* notes)
{
    for (const auto& spec : Controls) {
        const double scaled = Scaled(params, spec.Control);
        const int position = ControlPosition(params, spec.Control);
        if (notes && !(scaled >= spec.Min - 0.5 && scaled < spec.Max + 0.5))
            notes->push_back(std::string(spec.Field) + " " + FieldText(spec, scaled) + " is outside " +
                             FieldText(spec, spec.Min) + ".." + FieldText(spec, spec.Max) + ", set to " +
                             FieldText(spec, position));
        StoreControl(params, spec.Control, position);
    }
    if (params.MinVelocity >= params.Speed) {
        int speed = ControlPosition(params, C::Speed);
        if (speed < 2)
            speed = 2;
        StoreControl(params, C::Speed, speed);
        StoreControl(params, C::MinVelocity, speed - 1);
        if (notes)
            notes->push_back("MinVelocity not below Speed, set to " + FieldText(SpecOf(C::MinVelocity), speed - 1));
    }
}

} // namespace flock3d
