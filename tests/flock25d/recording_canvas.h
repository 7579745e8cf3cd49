/*
 * Turns drawing calls into text so that tests can compare what two runs drew. Each stroke appends
 * one line to ops, carrying the shape, the pen and brush colours in force at that moment, and its
 * points. Colour and pen-position calls only change state that later strokes record. Pixel reads
 * always return 0, and pixel writes are ignored.
 */
#pragma once

// A canvas that records every stroke as a line of text, for checking what the
// flock draws and in which colours without a display.

#include "platform/canvas.h"

#include <cstdio>
#include <string>
#include <vector>

namespace flock25d_test {

class RecordingCanvas final : public platform::Canvas {
public:
    RecordingCanvas(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    void setPen(platform::Colour c, int = 1) override { pen = c; }
    void setBrush(platform::Colour c) override { brush = c; }
    void clearBrush() override {}
    void fillRect(int l, int t, int r, int b) override { add("fill", {{l, t}, {r, b}}); }
    void moveTo(int x, int y) override { at = {x, y}; }
    // The segment starts at the point left by the last moveTo or lineTo, and the pen then moves to
    // the end, so a run of lineTo calls records a chained path.
    void lineTo(int x, int y) override
    {
        add("line", {at, {x, y}});
        at = {x, y};
    }
    void polygon(const std::vector<platform::CanvasPoint>& points) override { add("polygon", points); }
    void ellipse(int l, int t, int r, int b) override { add("ellipse", {{l, t}, {r, b}}); }
    platform::Colour pixel(int, int) const override { return 0; }
    void setPixel(int, int, platform::Colour) override {}

    // "polygon pen=808080 brush=808080 (1,2) (3,4)"
    std::vector<std::string> ops;
    platform::Colour pen = 0, brush = 0;

private:
    // For example, with pen 0x808080 and brush 0, add("line", {{1,2},{3,4}}) stores "line
    // pen=808080 brush=000000 (1,2) (3,4)"; %06X pads to at least six hex digits.
    void add(const char* what, const std::vector<platform::CanvasPoint>& points)
    {
        char head[64];
        std::snprintf(head, sizeof head, "%s pen=%06X brush=%06X", what, pen, brush);
        std::string line = head;
        for (const auto& p : points)
            line += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        ops.push_back(line);
    }
    int w_, h_;
    // Starts at the origin, so a lineTo with no earlier moveTo draws from (0,0).
    platform::CanvasPoint at{0, 0};
};

} // namespace flock25d_test
