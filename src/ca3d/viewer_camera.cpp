/*
 * Turns the viewer's mouse into camera moves on a UniverseScene. Press records the place, and Move
 * hands the step to Drag only while a button pressed on the viewer is held. Drag acts on the
 * camera, the target or the light by the current mode. Reset, Fit, Wheel and the zoom and focal
 * drags keep ratio_, which the focal drag needs to keep the apparent size.
 */
#include "ca3d/viewer_camera.h"

#include "ca3d/volume_view.h"

#include <algorithm>
#include <cmath>

namespace ca3d {

ViewerCursor CursorOf(MouseMode mode)
{
    switch (mode) {
    case MouseMode::Rotate: return ViewerCursor::Rotate;
    case MouseMode::Zoom: return ViewerCursor::Zoom;
    case MouseMode::PanXY: return ViewerCursor::PanXY;
    case MouseMode::PanZ: return ViewerCursor::PanZ;
    case MouseMode::Focus: return ViewerCursor::Focus;
    case MouseMode::Light: return ViewerCursor::Light;
    case MouseMode::PickOne:
    case MouseMode::PickRectangle: return ViewerCursor::Help;
    }
    // Reached only by a value outside the enumeration.
    return ViewerCursor::Rotate;
}

void ViewerCamera::Reset() { ratio_ = view_.ResetView(); }

void ViewerCamera::Fit(const SliceBounds& box, int width, int height, int edge)
{
    ratio_ = view_.FitView(box, width, height, edge);
}

void ViewerCamera::FitCells(const Universe3D& universe, const SliceBounds& slices, ColourScheme scheme, int width,
                            int height)
{
    const int m = universe.MaxIndex();
    SliceBounds box{{0, 0, 0}, {m, m, m}};
    // With no cells to scan, or none shown, the box stays the whole universe.
    if (universe.Allocated() && !universe.Cells().empty()) {
        VolumeView cells;
        cells.Build(universe.Cells().data(), universe.Marks().data(), universe.EdgeLength(), slices, scheme);
        if (!cells.Empty())
            box = cells.ShownBox();
    }
    Fit(box, width, height, universe.EdgeLength());
}

void ViewerCamera::Press(int x, int y)
{
    down_ = true;
    lastX_ = x;
    lastY_ = y;
}

bool ViewerCamera::Move(int x, int y, bool buttonHeld)
{
    // The step is worked out and the place stored even when no drag follows, so the next drag
    // starts from the latest place.
    const double dx = lastX_ - x, dy = lastY_ - y;
    lastX_ = x;
    lastY_ = y;
    if (!buttonHeld || !down_)
        return false;
    Drag(dx, dy);
    return true;
}

void ViewerCamera::Drag(double dx, double dy)
{
    scene::Camera& camera = *view_.mainCam;
    const double f = camera.focalLength;
    const double d = camera.DistanceToTarget();
    switch (mode_) {
    case MouseMode::Rotate: camera.Orbit(dy, dx); break;
    case MouseMode::Zoom: {
        // Dragging up 10 pixels brings the camera to 90 % of its distance; dragging down 10 takes
        // it to 110 %.
        const double nd = std::clamp(d * (1 - dy * 0.01), MinDistance, MaxDistance);
        camera.SetDistanceToTarget(nd);
        ratio_ = nd / f;
        break;
    }
    case MouseMode::PanXY: {
        // The whole view slides: target and camera move together.
        const scene::Vec3 v = camera.ScreenPlaneVector(dx, -dy) * (PanScale * d / f);
        view_.cube1->position += v;
        camera.position += v;
        break;
    }
    case MouseMode::PanZ: {
        // Moves along the scene's z axis, not along the line of sight.
        const scene::Vec3 v{0, 0, -dy * PanScale * d / f};
        view_.cube1->position += v;
        camera.position += v;
        break;
    }
    case MouseMode::Focus: {
        // The limits in this order: a ratio that is already far out lowers
        // the ceiling below 2000, and the floor wins over the ceiling.
        double nf = f * (1 - dy * 0.01);
        // Example: ratio 4 lowers the ceiling to 5000 / 4 = 1250; ratio 0.1 raises the floor to 1
        // / 0.1 = 10, above MinFocal.
        if (nf > MaxFocal)
            nf = MaxFocal;
        if (nf > MaxDistance / ratio_)
            nf = MaxDistance / ratio_;
        if (nf < MinFocal)
            nf = MinFocal;
        if (nf < MinDistance / ratio_)
            nf = MinDistance / ratio_;
        camera.focalLength = nf;
        camera.SetDistanceToTarget(ratio_ * nf); // the apparent size stays
        break;
    }
    case MouseMode::Light: {
        scene::Light& light = *view_.light1;
        // The red channel stands for the grey level; a 100-pixel upward drag raises it by 0.1.
        const float level = std::clamp(light.diffuse.r + float(dy * 0.001), 0.0f, 1.0f);
        light.diffuse = {level, level, level, 1};
        break;
    }
    case MouseMode::PickOne:
    case MouseMode::PickRectangle: break;
    }
}

void ViewerCamera::Wheel(double notches)
{
    scene::Camera& camera = *view_.mainCam;
    // One notch gives 0.9 of the distance; minus one notch gives 1 / 0.9 ≈ 1.11 times it.
    const double d = std::clamp(camera.DistanceToTarget() * std::pow(WheelFactor, notches), MinDistance, MaxDistance);
    camera.SetDistanceToTarget(d);
    ratio_ = d / camera.focalLength;
}

} // namespace ca3d
