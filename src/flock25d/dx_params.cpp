#include "flock25d/dx_params.h"

#include "flock3d/bird_fields.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace flock25d {

DxFlockRecord FlockRecordOf(const DxBirdParams& p)
{
    DxFlockRecord f;
    f.Name = p.Name.substr(0, FlockNameLength);
    f.SongFile = p.SongFile.substr(0, 255);
    f.WingColor = p.WingColor;
    f.BodyColor = p.BodyColor;
    f.Tenacity = p.Tenacity;
    f.Ferocity = p.Ferocity;
    f.Activity = p.Activity;
    f.Speed = p.Speed;
    f.BirdCount = p.BirdCount;
    f.Size = p.Size;
    f.CopyRadius = p.CopyRadius;
    f.CentroidRadius = p.CentroidRadius;
    f.AvoidRadius = p.AvoidRadius;
    f.VisualRadius = p.VisualRadius;
    f.Feed = p.Feed;
    f.Scale = p.Scale;
    f.MinVelocity = p.MinVelocity;
    f.TurnMoment = p.TurnMoment;
    f.ViewAngle = p.ViewAngle;
    f.AvoidAngle = p.AvoidAngle;
    f.CopyWeight = p.CopyWeight;
    f.Glide = p.Glide;
    f.CentroidWeight = p.CentroidWeight;
    f.AvoidWeight = p.AvoidWeight;
    f.VisualWeight = p.VisualWeight;
    return f;
}

const std::array<DxBarSpec, DxBarCount>& DxBars()
{
    static const std::array<DxBarSpec, DxBarCount> bars{{
        {DxBar::Scale, "BirdsScaleTB", "ScaleLabel", "See More Smaller", 10, 99, 20, 10, 10, false, "Scale %d ", 8008,
         "Scale"},
        {DxBar::Size, "BirdsTailTB", "SizeLabel", "Hummingbird .. Hawk", 3, 99, 14, 10, 10, false, "Size %d ", 8012,
         "Size"},
        {DxBar::Feed, "dBirdsFeedTB", "FeedLabel", "Feed if Hungry", 1, 99, 38, 10, 10, true, "Feed %f ", 8011, "Feed"},
        {DxBar::Activity, "BirdsActivityTB", "ActivityLabel", "Flight...Feed", 1, 99, 88, 10, 10, false, "Activity %d ",
         8019, "Activity"},
        {DxBar::Speed, "BirdsSpeedTB", "SpeedLabel", "Dove..Hummingbird|", 1, 200, 75, 25, 25, false, "Speed %d ", 8020,
         "Speed"},
        {DxBar::MinVelocity, "dBirdsMinVTB", "HoverLabel", "Hover", 2, 99, 50, 10, 10, true, "Hover %f ", 8013,
         "MinVelocity"},
        {DxBar::CopyRadius, "RCopyTB", "CopyLabel", "i like you", 1, 99, 60, 10, 10, false, "Copy %d ", 8028,
         "CopyRadius"},
        {DxBar::CopyWeight, "dWCopyTB", "dWCopyTBLabel", "how much?", 1, 99, 30, 10, 10, true, "%f ", 8021,
         "CopyWeight"},
        {DxBar::Glide, "BirdsGlideTB", "GlideLabel", "Flap..Soar", 1, 99, 70, 10, 10, true, "Glide %f ", 8029, "Glide"},
        {DxBar::TurnMoment, "dBirdsMomentTB", "TurnLabel", "Turn ability", 2, 99, 90, 10, 10, true, "Turn %f ", 8014,
         "TurnMoment"},
        {DxBar::CentroidRadius, "RCentroidTB", "CenterLabel", "i am leader", 1, 99, 50, 10, 10, false, "Center %d ",
         8022, "CentroidRadius"},
        {DxBar::CentroidWeight, "dWCentroidTB", "dWCentroidTBLabel", "too bossy", 1, 99, 40, 10, 10, true, "%f ", 8023,
         "CentroidWeight"},
        {DxBar::Ferocity, "FerocityTB", "FerocityLabel", "not..Attack (kitty hawk Ferocity)", 1, 99, 10, 10, 10, false,
         "Ferocity %d ", 8030, "Ferocity"},
        {DxBar::ViewAngle, "dBirdsViewTB", "ViewLabel", "Sight", 1, 359, 270, 10, 36, false, "View %d ", 8015,
         "ViewAngle"},
        {DxBar::VisualRadius, "RVisualTB", "VDistanceLabel", "ugly", 1, 99, 30, 10, 10, false, "Distance %d ", 8026,
         "VisualRadius"},
        {DxBar::VisualWeight, "dWVisualTB", "dWVisualTBLabel", "ugly ugly", 1, 99, 60, 10, 10, true, "%f ", 8027,
         "VisualWeight"},
        {DxBar::Tenacity, "TenacityTB", "DefendLabel", "Reprisal Mocking bird revenge Tenacity", 1, 99, 15, 10, 10,
         false, "Defend %d ", 8031, "Tenacity"},
        {DxBar::AvoidAngle, "dBirdsAvoidTB", "AvoidLabel", "Sight", 1, 359, 90, 10, 36, false, "Avoid %d ", 8016,
         "AvoidAngle"},
        {DxBar::AvoidRadius, "RAvoidTB", "ADistanceLabel", "keep away", 1, 99, 15, 10, 10, false, "Distance %d ", 8024,
         "AvoidRadius"},
        {DxBar::AvoidWeight, "dWAvoidTB", "dWAvoidTBLabel", "further", 1, 99, 90, 10, 10, true, "%f ", 8025,
         "AvoidWeight"},
    }};
    return bars;
}

const DxBarSpec& SpecOf(DxBar bar) { return DxBars()[static_cast<std::size_t>(bar)]; }

namespace {

// A real shown on a bar: NaN and values beyond any range land on an end.
int ClampPosition(double value, const DxBarSpec& spec)
{
    if (std::isnan(value))
        return spec.Min;
    if (value <= spec.Min)
        return spec.Min;
    if (value >= spec.Max)
        return spec.Max;
    return static_cast<int>(value);
}

// Where the parameter a bar edits lives: found by name in the bird file's
// field table; Scale is the one barred parameter no file carries.
const flock3d::FieldPlace<DxBirdParams>& PlaceOf(DxBar bar)
{
    static const std::array<flock3d::FieldPlace<DxBirdParams>, DxBarCount> places = [] {
        std::array<flock3d::FieldPlace<DxBirdParams>, DxBarCount> found{};
        for (const DxBarSpec& spec : DxBars()) {
            auto& place = found[static_cast<std::size_t>(spec.Bar)];
            if (spec.Bar == DxBar::Scale)
                place.Real = &DxBirdParams::Scale;
            for (const flock3d::BirdField& field : flock3d::BirdFields)
                if (std::string_view(field.Name) == spec.Field)
                    place = field.Bird25d;
        }
        return found;
    }();
    return places[static_cast<std::size_t>(bar)];
}

double RawValue(const DxBirdParams& p, DxBar bar)
{
    const auto& place = PlaceOf(bar);
    return place.Whole ? static_cast<double>(p.*place.Whole) : p.*place.Real;
}

} // namespace

int BarPosition(const DxBirdParams& params, DxBar bar)
{
    const DxBarSpec& spec = SpecOf(bar);
    double value = RawValue(params, bar);
    if (spec.Hundredths)
        value = std::isnan(value) ? value : std::nearbyint(value * 100.0);
    return ClampPosition(value, spec);
}

double BarValue(DxBar bar, int position)
{
    return SpecOf(bar).Hundredths ? position / 100.0 : static_cast<double>(position);
}

void StoreBar(DxBirdParams& p, DxBar bar, int position)
{
    const auto& place = PlaceOf(bar);
    if (place.Whole)
        p.*place.Whole = position;
    else
        p.*place.Real = BarValue(bar, position);
}

std::string BarLabel(DxBar bar, int position)
{
    const DxBarSpec& spec = SpecOf(bar);
    const std::string format = spec.Format;
    const std::size_t at = format.find('%');
    const std::string value = format[at + 1] == 'f' ? platform::formatTwoDecimals(BarValue(bar, position))
                                                    : platform::formatInteger(position);
    return format.substr(0, at) + value + format.substr(at + 2);
}

DxBirdParams ThroughPanel(const DxBirdParams& params)
{
    DxBirdParams out = params;
    StoreBar(out, DxBar::Size, BarPosition(params, DxBar::Size));
    for (const DxBarSpec& spec : DxBars()) {
        if (spec.Bar == DxBar::Size)
            continue;
        int position = BarPosition(params, spec.Bar);
        if ((spec.Bar == DxBar::VisualRadius || spec.Bar == DxBar::AvoidRadius) && position < out.Size)
            position = out.Size;
        StoreBar(out, spec.Bar, position);
    }
    return out;
}

} // namespace flock25d
