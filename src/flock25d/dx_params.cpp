#include "flock25d/dx_params.h"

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
        {DxBar::Scale, "BirdsScaleTB", "ScaleLabel", "See More Smaller", 10, 99, 20, 10, 10, false, "Scale %d ", 8008},
        {DxBar::Size, "BirdsTailTB", "SizeLabel", "Hummingbird .. Hawk", 3, 99, 14, 10, 10, false, "Size %d ", 8012},
        {DxBar::Feed, "dBirdsFeedTB", "FeedLabel", "Feed if Hungry", 1, 99, 38, 10, 10, true, "Feed %f ", 8011},
        {DxBar::Activity, "BirdsActivityTB", "ActivityLabel", "Flight...Feed", 1, 99, 88, 10, 10, false, "Activity %d ",
         8019},
        {DxBar::Speed, "BirdsSpeedTB", "SpeedLabel", "Dove..Hummingbird|", 1, 200, 75, 25, 25, false, "Speed %d ",
         8020},
        {DxBar::MinVelocity, "dBirdsMinVTB", "HoverLabel", "Hover", 2, 99, 50, 10, 10, true, "Hover %f ", 8013},
        {DxBar::CopyRadius, "RCopyTB", "CopyLabel", "i like you", 1, 99, 60, 10, 10, false, "Copy %d ", 8028},
        {DxBar::CopyWeight, "dWCopyTB", "dWCopyTBLabel", "how much?", 1, 99, 30, 10, 10, true, "%f ", 8021},
        {DxBar::Glide, "BirdsGlideTB", "GlideLabel", "Flap..Soar", 1, 99, 70, 10, 10, true, "Glide %f ", 8029},
        {DxBar::TurnMoment, "dBirdsMomentTB", "TurnLabel", "Turn ability", 2, 99, 90, 10, 10, true, "Turn %f ", 8014},
        {DxBar::CentroidRadius, "RCentroidTB", "CenterLabel", "i am leader", 1, 99, 50, 10, 10, false, "Center %d ",
         8022},
        {DxBar::CentroidWeight, "dWCentroidTB", "dWCentroidTBLabel", "too bossy", 1, 99, 40, 10, 10, true, "%f ", 8023},
        {DxBar::Ferocity, "FerocityTB", "FerocityLabel", "not..Attack (kitty hawk Ferocity)", 1, 99, 10, 10, 10, false,
         "Ferocity %d ", 8030},
        {DxBar::ViewAngle, "dBirdsViewTB", "ViewLabel", "Sight", 1, 359, 270, 10, 36, false, "View %d ", 8015},
        {DxBar::VisualRadius, "RVisualTB", "VDistanceLabel", "ugly", 1, 99, 30, 10, 10, false, "Distance %d ", 8026},
        {DxBar::VisualWeight, "dWVisualTB", "dWVisualTBLabel", "ugly ugly", 1, 99, 60, 10, 10, true, "%f ", 8027},
        {DxBar::Tenacity, "TenacityTB", "DefendLabel", "Reprisal Mocking bird revenge Tenacity", 1, 99, 15, 10, 10,
         false, "Defend %d ", 8031},
        {DxBar::AvoidAngle, "dBirdsAvoidTB", "AvoidLabel", "Sight", 1, 359, 90, 10, 36, false, "Avoid %d ", 8016},
        {DxBar::AvoidRadius, "RAvoidTB", "ADistanceLabel", "keep away", 1, 99, 15, 10, 10, false, "Distance %d ", 8024},
        {DxBar::AvoidWeight, "dWAvoidTB", "dWAvoidTBLabel", "further", 1, 99, 90, 10, 10, true, "%f ", 8025},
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

double RawValue(const DxBirdParams& p, DxBar bar)
{
    switch (bar) {
    case DxBar::Scale: return p.Scale;
    case DxBar::Size: return p.Size;
    case DxBar::Feed: return p.Feed;
    case DxBar::Activity: return p.Activity;
    case DxBar::Speed: return p.Speed;
    case DxBar::MinVelocity: return p.MinVelocity;
    case DxBar::CopyRadius: return p.CopyRadius;
    case DxBar::CopyWeight: return p.CopyWeight;
    case DxBar::Glide: return p.Glide;
    case DxBar::TurnMoment: return p.TurnMoment;
    case DxBar::CentroidRadius: return p.CentroidRadius;
    case DxBar::CentroidWeight: return p.CentroidWeight;
    case DxBar::Ferocity: return p.Ferocity;
    case DxBar::ViewAngle: return p.ViewAngle;
    case DxBar::VisualRadius: return p.VisualRadius;
    case DxBar::VisualWeight: return p.VisualWeight;
    case DxBar::Tenacity: return p.Tenacity;
    case DxBar::AvoidAngle: return p.AvoidAngle;
    case DxBar::AvoidRadius: return p.AvoidRadius;
    case DxBar::AvoidWeight: return p.AvoidWeight;
    }
    return 0;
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
    const double v = BarValue(bar, position);
    switch (bar) {
    case DxBar::Scale: p.Scale = v; break;
    case DxBar::Size: p.Size = position; break;
    case DxBar::Feed: p.Feed = v; break;
    case DxBar::Activity: p.Activity = position; break;
    case DxBar::Speed: p.Speed = position; break;
    case DxBar::MinVelocity: p.MinVelocity = v; break;
    case DxBar::CopyRadius: p.CopyRadius = position; break;
    case DxBar::CopyWeight: p.CopyWeight = v; break;
    case DxBar::Glide: p.Glide = v; break;
    case DxBar::TurnMoment: p.TurnMoment = v; break;
    case DxBar::CentroidRadius: p.CentroidRadius = position; break;
    case DxBar::CentroidWeight: p.CentroidWeight = v; break;
    case DxBar::Ferocity: p.Ferocity = position; break;
    case DxBar::ViewAngle: p.ViewAngle = v; break;
    case DxBar::VisualRadius: p.VisualRadius = position; break;
    case DxBar::VisualWeight: p.VisualWeight = v; break;
    case DxBar::Tenacity: p.Tenacity = position; break;
    case DxBar::AvoidAngle: p.AvoidAngle = v; break;
    case DxBar::AvoidRadius: p.AvoidRadius = position; break;
    case DxBar::AvoidWeight: p.AvoidWeight = v; break;
    }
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
