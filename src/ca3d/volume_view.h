#pragma once

// The volume view: the universe drawn by casting one ray a pixel through its
// cells on the processor (both cores), so that every shown cell appears,
// however many there are. A ray stops at the first cell that shows (the cells
// the cube view would give a cube, within the slice box), and the pixel takes
// that cell's colour shaded by the face the ray enters by; an optional depth
// fog fades far cells toward the background. Cells sit where the cube view
// puts them: cell [i][j][k] is the unit box around scene point (k, j, i).
//
// Empty space is skipped with a coarse occupancy grid (one flag per block of
// BlockEdge^3 cells, and the box around all shown cells), built once per
// generation by Build; Render may then run for any number of camera moves.

#include "ca3d/gather.h"
#include "scene/camera.h"

#include <cstdint>
#include <vector>

namespace ca3d {

struct VolumeStyle {
    ColourScheme Scheme = ColourScheme::TwoTone;
    GatherColours Colours;
    uint32_t Background = 0xC0C0C0; // red + 256*green + 65536*blue
    // Where the light is (a point in the scene); faces that look toward it
    // are brighter. The shading is the cube view's: colour * (Base + Diffuse * cos).
    scene::Vec3 Light{1000, 1000, 1000};
    double Base = 0.485;
    double Diffuse = 0.75;
    bool Fog = false;
};

// One ray's result: the cell it hit first (I < 0: none), the distance along
// the ray and the axis of the face it entered by (0: x = third index, 1: y =
// second index, 2: z = first index).
struct VolumeHit {
    int I = -1, J = -1, K = -1;
    double T = 0;
    int Axis = 0;
};

class VolumeView {
public:
    static constexpr int BlockEdge = 8;

    // Takes the cells (or, under "Color All", the marks) of the universe and
    // the slice box, and builds the occupancy grid. The arrays must stay
    // unchanged until the next Build.
    void Build(const uint8_t* cells, const uint8_t* marks, int edge, const SliceBounds& bounds, ColourScheme scheme);
    void Clear() { *this = VolumeView(); }

    // Draws width x height pixels, 0xFFRRGGBB each (rows top to bottom), as
    // the camera sees the universe. Rows are shared between `threads` threads.
    void Render(const scene::Camera& camera, int width, int height, const VolumeStyle& style, uint32_t* pixels,
                int threads = 2) const;

    // The first shown cell along a ray (origin, unit direction).
    VolumeHit Cast(const scene::Vec3& origin, const scene::Vec3& direction) const;
    // The colour a hit gets (0xFFRRGGBB), before fog.
    uint32_t Shade(const VolumeHit& hit, const scene::Vec3& direction, const VolumeStyle& style) const;

    // Whether block (bi, bj, bk) holds a shown cell; the box (inclusive cell
    // indices) around all shown cells, empty when Min > Max.
    bool BlockOccupied(int bi, int bj, int bk) const;
    int Blocks() const { return blocks_; }
    const SliceBounds& ShownBox() const { return shown_; }
    bool Empty() const { return shown_.Min[0] > shown_.Max[0]; }
    int Edge() const { return edge_; }

private:
    bool Shows(int i, int j, int k) const;

    const uint8_t* source_ = nullptr; // cells, or marks under "Color All"
    const uint8_t* marks_ = nullptr;
    bool byMark_ = false;
    int edge_ = 0;
    SliceBounds box_;
    SliceBounds shown_{{0, 0, 0}, {-1, -1, -1}};
    int blocks_ = 0;
    std::vector<uint8_t> occupied_; // blocks_^3, first index outermost
};

} // namespace ca3d
