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
// The birds near a point come out in ascending index order, so a scan through
// the grid adds the same terms in the same order as a scan of the whole flock.
//
// The cells are one array of bird numbers, cell after cell, each cell's birds
// in index order (a counting sort at Build). The three cells of a row around a
// point are side by side in it, so the 27 cells around a point are 9 ranges.
// A bird that moves to another cell after Build stays in its old range, where
// it is skipped, and is listed in its new cell's short list of arrivals.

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
    // point that is not finite). Valid until the next Near, Move or Build;
    // asked again for the same cell with no move between, it is not gathered
    // again.
    const std::vector<int>& Near(double x, double y, double z);
    // The same birds in no particular order, for a scan that puts in order
    // only the few it keeps. Valid as Near's answer is.
    const std::vector<int>& NearUnordered(double x, double y, double z);

private:
    struct Span {
        int Lo[3], Hi[3];
    };
    int Axis(double v, int axis) const;
    int CellOf(double x, double y, double z) const; // -1: not finite
    Span SpanAround(int cell) const;
    void Gather(int cell, std::vector<int>& out) const; // unordered
    void Order(std::vector<int>& out);

    bool built_ = false;
    double origin_[3] = {0, 0, 0};
    double inverse_ = 1; // 1 / cell width
    int dims_[3] = {1, 1, 1};
    std::vector<int> start_;                 // per cell, and one more: where its birds begin in birds_
    std::vector<int> birds_;                 // the birds of every cell at Build, cell after cell
    std::vector<int> builtCell_;             // per bird: its cell at Build (-1: in none)
    std::vector<int> cellOf_;                // per bird: its cell now (-1: in none)
    std::vector<std::vector<int>> arrivals_; // per cell: birds that moved in since Build
    std::vector<unsigned char> arrived_;     // per cell: arrivals_ is not empty
    std::vector<int> touched_;               // the cells with arrivals, to clear at Build
    std::vector<int> near_;                  // the last answer of Near
    int nearCell_ = -1;                      // the cell near_ was gathered for (-1: none)
    bool nearOrdered_ = false;               // near_ is in ascending order
    std::vector<uint64_t> marks_;            // Gather's bitmap of the flock, all clear between calls
};

} // namespace flock3d
