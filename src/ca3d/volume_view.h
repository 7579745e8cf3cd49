#pragma once

// The volume view: the universe drawn by casting one ray a pixel through its
// cells on the processor (both cores), so that every shown cell appears,
// however many there are. A ray stops at the first cell that shows (the cells
// the cube view would give a cube, within the slice box), and the pixel takes
// that cell's colour shaded by the face the ray enters by; an optional depth
// fog fades far cells toward the background. Cells sit where the cube view
// puts them: cell [i][j][k] is the unit box around scene point (k, j, i).
//
// Empty space is skipped at three levels, all built once per generation by
// Build: the box around all shown cells (rays that miss it cost nothing), a
// coarse occupancy grid (one flag per block of BlockEdge^3 cells; a ray jumps
// an empty block whole) and, when the shown blocks are few, the part of the
// picture each of them can cover (a pixel none covers is background without a
// ray). The cells themselves are kept one bit each, so a ray reads 64 cells of
// a row per word. Render may then run for any number of camera moves.

#include "ca3d/gather.h"
#include "scene/camera.h"

#include <array>
#include <cstddef>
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

    // The widest vector instructions the view uses: Build turns 1, 16 or 32
    // cells at a time into bits, and Render works out the rays' directions
    // one or four (Avx2) at a time. The widest the processor has is taken
    // unless told otherwise; all draw the same. (64 cells at a time with
    // AVX-512 scanned no faster: the pass waits on memory.)
    enum class Instructions { Plain, Sse2, Avx2 };
    static bool Supports(Instructions instructions);
    // Only instructions the processor has are taken; false (and no change) otherwise.
    bool UseInstructions(Instructions instructions);
    Instructions UsedInstructions() const { return instructions_; }

    // Takes the cells (or, under "Color All", the marks) of the universe and
    // the slice box, and builds the occupancy grid. The arrays must stay
    // unchanged until the next Build.
    // Large universes are scanned on up to `threads` threads, which take
    // one plane of blocks at a time until none is left.
    void Build(const uint8_t* cells, const uint8_t* marks, int edge, const SliceBounds& bounds, ColourScheme scheme,
               int threads = 2);
    // Forgets the universe and frees the memory held for it.
    void Clear() { *this = VolumeView(); }

    // Draws width x height pixels, 0xFFRRGGBB each (rows top to bottom), as
    // the camera sees the universe, on up to `threads` threads, which take a
    // few rows at a time until none is left.
    // One picture at a time: the view keeps scratch space between pictures.
    void Render(const scene::Camera& camera, int width, int height, const VolumeStyle& style, uint32_t* pixels,
                int threads = 2) const;

    // The first shown cell along a ray (origin, unit direction).
    VolumeHit Cast(const scene::Vec3& origin, const scene::Vec3& direction) const;
    // The same, when no shown cell lies nearer than `from` or farther than
    // `to` along the ray: only that stretch is marched.
    VolumeHit CastBetween(const scene::Vec3& origin, const scene::Vec3& direction, double from, double to) const;
    // The colour a hit gets (0xFFRRGGBB), before fog.
    uint32_t Shade(const VolumeHit& hit, const scene::Vec3& direction, const VolumeStyle& style) const;

    // Whether block (bi, bj, bk) holds a shown cell; the box (inclusive cell
    // indices) around all shown cells, empty when Min > Max.
    bool BlockOccupied(int bi, int bj, int bk) const;
    // Whether cell [i][j][k] shows, as Build found it (false outside the slice box).
    bool Shows(int i, int j, int k) const;
    int Blocks() const { return blocks_; }
    int64_t OccupiedBlocks() const { return occupiedCount_; }
    const SliceBounds& ShownBox() const { return shown_; }
    bool Empty() const { return shown_.Min[0] > shown_.Max[0]; }
    int Edge() const { return edge_; }

private:
    // The bits of row (i, j) of the slice box: bit k % 64 of word k / 64 - wordBase_.
    const uint64_t* RowBits(int i, int j) const
    {
        return bits_.data() + static_cast<std::ptrdiff_t>(i - box_.Min[0]) * planeWords_ +
               static_cast<std::ptrdiff_t>(j - box_.Min[1]) * rowWords_ - wordBase_;
    }
    bool Occupied(int bi, int bj, int bk) const
    {
        return occupied_[(static_cast<std::size_t>(bi) * static_cast<std::size_t>(blocks_) +
                          static_cast<std::size_t>(bj)) *
                             static_cast<std::size_t>(blocks_) +
                         static_cast<std::size_t>(bk)] != 0;
    }
    // What the scan of one plane of blocks finds.
    struct PlaneOfBlocks {
        SliceBounds shown{{0, 0, 0}, {-1, -1, -1}}; // first and second index only
        int64_t occupied = 0, rows = 0;             // blocks, rows that hold shown cells
    };
    // Scans plane of blocks `bi` into the bits, its occupancy flags and
    // `found`; the rows' words or-ed together go to kAny.
    void ScanBlockPlane(int bi, PlaneOfBlocks& found, uint64_t* kAny, uint64_t* blockRows);
    // From which pixels a ray can meet a shown cell, and between which
    // distances along it (nearest = infinity where none); kept from one
    // picture to the next.
    struct Cover {
        std::vector<float> nearest, farthest;
    };
    // The march of CastBetween, for a ray starting at o (voxel space: the
    // scene point plus one half) along unit d, whose inverse is inv.
    VolumeHit March(const double o[3], const double d[3], const double inv[3], double from, double to) const;
    // Shade, told whether the ray runs toward larger values of the hit face's axis.
    uint32_t ShadeHit(const VolumeHit& hit, bool alongAxis, const VolumeStyle& style) const;
    // The scheme's colour of the hit cell, before shading.
    uint32_t HitColour(const VolumeHit& hit, const VolumeStyle& style) const;
    void CoverPicture(const scene::Mat4& viewProjection, const scene::Vec3& eye, int width, int height,
                      Cover& cover) const;
    mutable Cover cover_;

    const uint8_t* source_ = nullptr; // cells, or marks under "Color All"
    const uint8_t* marks_ = nullptr;
    bool byMark_ = false;
    int edge_ = 0;
    SliceBounds box_; // the slice box within the universe
    SliceBounds shown_{{0, 0, 0}, {-1, -1, -1}};
    int blocks_ = 0;
    int64_t occupiedCount_ = 0;
    std::vector<uint8_t> occupied_; // blocks_^3, first index outermost
    // One bit a cell of the slice box that shows (RowBits).
    std::vector<uint64_t> bits_;
    // A plane's rows lie one after the other; planes are a row's words and
    // a cache line apart more, so that the same row of many planes does not
    // crowd into a few sets of the processor's caches.
    int spanJ_ = 0, rowWords_ = 0, wordBase_ = 0;
    std::ptrdiff_t planeWords_ = 0;
    // The rows (first, second index) that hold shown cells, listed when
    // there are few (rowsShown_ at most FewRows).
    std::vector<std::array<int, 2>> rows_;
    int64_t rowsShown_ = 0;
    Instructions instructions_ = WidestInstructions();
    static Instructions WidestInstructions();
    // Scratch space of Build, kept from one generation to the next: per
    // plane of blocks what it found, the or of its rows' words and its rows
    // or-ed per block row; per row of the slice box whether it holds a shown
    // cell; the mask of each word of a row.
    std::vector<PlaneOfBlocks> planes_;
    std::vector<uint64_t> planeKAny_, blockRows_, wordMasks_;
    std::vector<uint8_t> rowShows_;
};

} // namespace ca3d
