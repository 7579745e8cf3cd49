/*
 * Builds the panel's track-bar table from the bird field table and converts BirdParams fields to
 * and from bar positions through each bar's field row. BirdControls fills its table once, placing
 * each shown bar at the slot its field names. ControlPosition, StoreControl and ControlLabel look
 * up that row and hand the work to the field helpers. QuantiseToControls uses the same pair to
 * round every barred field onto its bar's grid and range, then keeps MinVelocity below Speed,
 * optionally writing a note for each value it changed.
 */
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

// A value of the field's own units, for notes ("0.38", "270 degrees"), from
// a value in bar steps.
std::string FieldText(const BirdField& field, double steps)
{
    const std::string text = platform::formatGeneral(steps / StepsPerUnit(field.Step), 6);
    // steps / StepsPerUnit turns a bar position back into the unit the bar shows, which for an
    // angle field is degrees.
    return field.Bird3d.Unit == FieldUnit::Radians ? text + " degrees" : text;
}

} // namespace

const std::array<BirdControlSpec, BirdControlCount>& BirdControls()
{
    // The static local is built on the first call and reused after it. A field whose bar is not
    // shown fills no slot.
    static const std::array<BirdControlSpec, BirdControlCount> controls = [] {
        std::array<BirdControlSpec, BirdControlCount> found{};
        for (const BirdField& field : BirdTable) {
            const FieldBar& bar = field.Bar3d;
            if (bar.Shown())
                found[static_cast<std::size_t>(bar.Slot)] = {static_cast<C>(bar.Slot),
                                                             bar.TrackBar,
                                                             bar.Label,
                                                             field.Name,
                                                             bar.Min,
                                                             bar.Max,
                                                             bar.Format,
                                                             &field};
        }
        return found;
    }();
    return controls;
}

// Indexes the table by the enum's value, so a control finds the bar whose field named that slot.
const BirdControlSpec& SpecOf(BirdControl control) { return BirdControls()[static_cast<std::size_t>(control)]; }

int ControlPosition(const BirdParams& params, BirdControl control)
{
    return BarPositionOf(*SpecOf(control).Row, params);
}

void StoreControl(BirdParams& params, BirdControl control, int position)
{
    StoreBarPosition(*SpecOf(control).Row, params, position);
}

std::string ControlLabel(BirdControl control, int position)
{
    const BirdField& field = *SpecOf(control).Row;
    return BarLabelText(field, field.Bar3d, position);
}

void QuantiseToControls(BirdParams& params, std::vector<std::string>* notes)
{
    for (const BirdControlSpec& spec : BirdControls()) {
        const BirdField& field = *spec.Row;
        const double steps = FileValue(field, params) * StepsPerUnit(field.Step);
        // The position is the rounded, range-clamped bar value. Storing it back puts the field
        // exactly on the control grid.
        const int position = ControlPosition(params, spec.Control);
        // Values are compared in bar steps with half a step to spare, so a value that merely
        // rounds onto an end of the range gets no note. The negated test also notes a value that
        // is not a number.
        if (notes && !(steps >= spec.Min - 0.5 && steps < spec.Max + 0.5))
            notes->push_back(std::string(spec.Field) + " " + FieldText(field, steps) + " is outside " +
                             FieldText(field, spec.Min) + ".." + FieldText(field, spec.Max) + ", set to " +
                             FieldText(field, position));
        StoreControl(params, spec.Control, position);
    }
    // Runs after quantising, so Speed and MinVelocity are compared as the bars hold them. Example:
    // a Speed position of 1 is raised to 2 and MinVelocity is set to 1, one step below it.
    if (params.MinVelocity >= params.Speed) {
        int speed = ControlPosition(params, C::Speed);
        if (speed < 2)
            speed = 2;
        StoreControl(params, C::Speed, speed);
        StoreControl(params, C::MinVelocity, speed - 1);
        if (notes)
            notes->push_back("MinVelocity not below Speed, set to " +
                             FieldText(*SpecOf(C::MinVelocity).Row, speed - 1));
    }
}

} // namespace flock3d
