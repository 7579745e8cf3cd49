#pragma once

// Which cubes of a batch cannot show because nearer cubes cover them, for the
// batches drawn with level of detail (boxes near the camera, point sprites at
// their centre's depth farther off). Fed near to far, it keeps per pixel the
// depth of what is certainly drawn there: each kept cube covers at least the
// section through its centre across the view (a polygon at the centre's
// depth, the same shape for every cube of the batch), and a point sprite
// whose every possible pixel already holds something nearer than its centre
// would fail the depth test everywhere, so it is dropped. Dropping it changes
// no pixel. Pictures of dense universes lose most of their cubes this way.

#include "scene/maths.h"
#include "scene/node.h"

#include <array>
#include <vector>

namespace scene {

class CubeOcclusion {
public:
    // Per frame: the batch's frame into the camera's (view x model), the
    // camera's projection, the picture's size in pixels and the cubes' edge.
    // False (and nothing is ever dropped) when the projection is not a plain
    // symmetric perspective one or the picture is empty.
    bool Begin(const Mat4& viewModel, const Mat4& projection, int width, int height, double edge);
    // A cube drawn as a box, with the depth of its faces: always kept; it
    // covers its section when it lies wholly in front of the near plane.
    void AddBox(const CubeInstance& cube);
    // A cube drawn as a point sprite with its centre's depth: true when it
    // cannot show. A kept one covers its section.
    bool PointHidden(const CubeInstance& cube);

private:
    struct Place {
        double x, y, depth;  // centre in window pixels (y up, once projected) and its depth
        double viewX, viewY; // centre across the view, in the camera's units
        bool inFront;        // the whole cube lies beyond the near plane
    };
    Place Locate(const CubeInstance& cube) const;
    void Project(Place& place) const; // for a place in front
    void Cover(const Place& place);
    // True when every pixel of rows j0..j1, columns i0..i1 holds something
    // nearer than `limit`.
    bool Covered(int i0, int i1, int j0, int j1, float limit);
    // The farthest value of a tile (its exact maximum once it is recomputed).
    float TileFarthest(std::size_t tile);

    bool active_ = false;
    int width_ = 0, height_ = 0;
    double m_[3][4] = {};    // view x model, three rows
    double fx_ = 0, fy_ = 0; // pixels per unit of x / depth and y / depth
    double near_ = 0, far_ = 0;
    double depthScale_ = 0;           // depth quantum of a 24-bit buffer = depth^2 * depthScale_
    double ex_ = 0, ey_ = 0, ez_ = 0; // half extents of a cube along the view axes
    // The centre section, in pixels at depth 1, counter-clockwise.
    std::vector<std::array<double, 2>> section_;
    struct Edge {
        double dx, dy, length, perDy; // from each corner of the section to the next
    };
    std::vector<Edge> sectionEdges_;
    std::vector<float> nearest_; // per pixel, row 0 at the bottom
    // Per tile of TileSize x TileSize pixels: no pixel of it holds anything
    // farther than farthest_ (an upper bound; exact when the tile is not
    // stale). Most cubes behind a covered area are settled by a few tiles
    // instead of every pixel they may touch.
    static constexpr int TileShift = 3, TileSize = 1 << TileShift;
    int tilesAcross_ = 0, tilesDown_ = 0;
    std::vector<float> farthest_;
    std::vector<unsigned char> stale_; // a pixel of the tile was lowered after farthest_ was worked out
};

} // namespace scene
