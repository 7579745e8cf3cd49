/*
 * Builds the flock record of a frenzy and the panel's track bars from the shared bird field table.
 * DxBars collects, once, a spec for each field whose 2.5-D bar is shown, stored at that bar's
 * slot. SpecOf, BarPosition, StoreBar and BarLabel all reach the field through the spec's Row
 * pointer and leave the conversion to the flock3d helpers. ThroughPanel runs a whole parameter set
 * through those bars the way the window would, so a set read back from the panel can be predicted
 * without a window.
 */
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
    // Assigning through the base reference copies every parameter, and leaves MidBody, FlapRange
    // and the sums at zero.
    static_cast<DxBirdParams&>(f) = p;
    // substr does not fail on shorter strings, so a name of three characters stays as it is; the
    // song file is cut to 255 characters in the same way.
    f.Name = p.Name.substr(0, FlockNameLength);
    f.SongFile = p.SongFile.substr(0, 255);
    return f;
}

const std::array<DxBarSpec, DxBarCount>& DxBars()
{
    // A function-local static is initialised once, on the first call, and shared afterwards; slots
    // whose field shows no bar stay value-initialised.
    static const std::array<DxBarSpec, DxBarCount> bars = [] {
        std::array<DxBarSpec, DxBarCount> found{};
        for (const flock3d::BirdField& field : flock3d::BirdTable) {
            const flock3d::FieldBar& bar = field.Bar25d;
            // The slot, not the table order, decides the index, so the array follows the DxBar
            // enumeration.
            if (bar.Shown())
                found[static_cast<std::size_t>(bar.Slot)] = {static_cast<DxBar>(bar.Slot),
                                                             bar.TrackBar,
                                                             bar.Label,
                                                             bar.Hint,
                                                             bar.Min,
                                                             bar.Max,
                                                             bar.Start,
                                                             bar.PageSize,
                                                             bar.TickFrequency,
                                                             bar.Format,
                                                             bar.HelpContext,
                                                             field.Name,
                                                             &field};
        }
        return found;
    }();
    return bars;
}

const DxBarSpec& SpecOf(DxBar bar) { return DxBars()[static_cast<std::size_t>(bar)]; }

int BarPosition(const DxBirdParams& params, DxBar bar) { return flock3d::BarPositionOf(*SpecOf(bar).Row, params); }

void StoreBar(DxBirdParams& p, DxBar bar, int position) { flock3d::StoreBarPosition(*SpecOf(bar).Row, p, position); }

std::string BarLabel(DxBar bar, int position)
{
    const flock3d::BirdField& field = *SpecOf(bar).Row;
    return flock3d::BarLabelText(field, field.Bar25d, position);
}

DxBirdParams ThroughPanel(const DxBirdParams& params)
{
    DxBirdParams out = params;
    // Size is stored first so that the radii can be compared with the size the panel will hold,
    // not with the one passed in; e.g. if out.Size becomes 5 and the visual radius bar gives
    // position 3, position 5 is stored.
    StoreBar(out, DxBar::Size, BarPosition(params, DxBar::Size));
    for (const DxBarSpec& spec : DxBars()) {
        // Size was already handled before the loop.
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
