#pragma once

// A uniform grid over the birds of one flock, so the neighbour scan of a bird
// looks only at the birds of the 27 cells around it instead of the whole flock.
//
// A cell is at least as wide as the largest radius in use, so every bird within
// reach of a point lies in the point's cell or one of its 26 neighbours. Cells
// cover the birds' bounding box when the grid is built; a bird that flies out of
// it later is kept in the nearest edge cell, which keeps that rule (clamping never
// moves two cells further apart). A bird with a coordinate that is not finite is
// in no cell: no distance to it can be within reach.
//
// Each cell lists its birds in ascending index order, and the birds near a point
// come out in ascending order too, so a scan through the grid adds the same terms
// in the same order as a scan of the whole flock.

#include <cstdint>
#include <vector>

namespace flock3d {

struct Bird;

class BirdGrid {
public:
    // Spreads the birds over cells at least `reach` wide. Returns false, leaving the
    // grid empty, when it cannot help: `reach` is not a positive finite number, or
    // (unless `evenWhenTight`) the birds fill no more than three cells along every
    // axis, so every bird is near every other.
    bool Build(const std::vector<Bird>& birds, double reach, bool evenWhenTight);
    bool Built() const { return built_; }
    int Birds() const { return static_cast<int>(cellOf_.size()); }

    // Bird `i` is now at (x, y, z).
    void Move(int i, double x, double y, double z);

    // How many birds the cells around (x, y, z) hold.
    int CountNear(double x, double y, double z) const;
    // The birds of the cells around (x, y, z), in ascending order (none for a
    // point that is not finite). Kept per cell until a bird enters or leaves
    // one of the cells around it; valid until the next Move or Build.
    const std::vector<int>& Near(double x, double y, double z);

private:
    struct Span {
        int Lo[3], Hi[3];
    };
    int Axis(double v, int axis) const;
    int CellOf(double x, double y, double z) const; // -1: not finite
    bool SpanOf(double x, double y, double z, Span& span) const;
    Span SpanAround(int cell) const;
    void Gather(int cell, std::vector<int>& out);
    void Stale(int cell); // the lists of the cells around `cell`

    bool built_ = false;
    double origin_[3] = {0, 0, 0};
    double inverse_ = 1; // 1 / cell width
    int dims_[3] = {1, 1, 1};
    std::vector<std::vector<int>> cells_;
    std::vector<int> cellOf_;              // per bird; -1 when in no cell
    std::vector<std::vector<int>> near_;   // per cell: the birds of the cells around it
    std::vector<unsigned char> nearStale_; // per cell: near_ must be gathered again
    std::vector<uint64_t> marks_;          // Gather's bitmap of the flock, all clear between calls
};

} // namespace flock3d
