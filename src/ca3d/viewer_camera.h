#pragma once

// How the viewer's mouse moves the camera of a UniverseScene: the mouse
// modes chosen by the key held, what a drag does in each (orbit, zoom, the
// two pans, the focal length, the light level), the wheel's zoom, the limits
// of distance and focal length, the cursor each mode shows, and Reset and
// Fit View. The window turns its key and mouse events into these calls and
// draws the cursors; nothing here needs a display.

#include "ca3d/gather.h"
#include "ca3d/universe.h"
#include "ca3d/universe_view.h"

namespace ca3d {

// The mouse modes, chosen while a key is held; rotate when none is.
enum class MouseMode { Rotate, Zoom, PanXY, PanZ, Focus, Light, PickOne, PickRectangle };

// The cursor a mode shows: one of the program's own drawings, or the
// platform's help cursor while picking.
enum class ViewerCursor { Rotate, Zoom, PanXY, PanZ, Focus, Light, Help };
ViewerCursor CursorOf(MouseMode mode);

class ViewerCamera {
public:
    static constexpr double MinDistance = 1, MaxDistance = 5000; // camera to target
    static constexpr double MinFocal = 5, MaxFocal = 2000;
    // The pan drags move the view this much of distance / focal length a pixel.
    static constexpr double PanScale = 0.12;
    // One wheel notch (120 eighths of a degree) away from the user brings the
    // camera to this share of its distance.
    static constexpr double WheelFactor = 0.9;

    explicit ViewerCamera(UniverseScene& view) : view_(view) {}
    ViewerCamera(const ViewerCamera&) = delete;
    ViewerCamera& operator=(const ViewerCamera&) = delete;

    MouseMode Mode() const { return mode_; }
    void SetMode(MouseMode mode) { mode_ = mode; }
    ViewerCursor Cursor() const { return CursorOf(mode_); }
    // The camera's distance to its target over its focal length, kept by the
    // focal-length drag.
    double Ratio() const { return ratio_; }
    bool ButtonDown() const { return down_; }

    // Reset View: the scene's own camera (ratio 2).
    void Reset();
    // Fit View: the camera keeps its direction and moves back until `box`
    // fills a width x height picture.
    void Fit(const SliceBounds& box, int width, int height, int edge);
    // Fit View on a universe: the box of the cells shown within `slices`
    // under `scheme`, or the whole universe when none is shown.
    void FitCells(const Universe3D& universe, const SliceBounds& slices, ColourScheme scheme, int width, int height);

    // A button went down at (x, y) on the viewer.
    void Press(int x, int y);
    // The mouse moved to (x, y). With a button held since a press on the
    // viewer, the camera follows the drag in the current mode and the answer
    // is true; otherwise the place is only remembered.
    bool Move(int x, int y, bool buttonHeld);
    void Release() { down_ = false; }
    // What a drag does: dx is the last x minus the new one, dy the last y
    // minus the new one (dragging upwards gives a positive dy).
    void Drag(double dx, double dy);
    // The wheel turned by `notches` (positive: away from the user, closer).
    void Wheel(double notches);

private:
    UniverseScene& view_;
    MouseMode mode_ = MouseMode::Rotate;
    bool down_ = false;
    int lastX_ = 0, lastY_ = 0;
    double ratio_ = 2.0;
};

} // namespace ca3d
