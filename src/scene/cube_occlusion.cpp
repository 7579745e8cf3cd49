#include "scene/cube_occlusion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scene {

namespace {

// A pixel row or column from a real that may lie far off the picture (an edge
// nearly parallel to a row gives +-1e300): clamped as a real, then converted.
int FloorIndex(double v, int lo, int hi)
{
    if (!(v > lo))
        return lo;
    if (!(v < hi))
        return hi;
    const int i = static_cast<int>(v);
    return i - (v < i);
}
int CeilIndex(double v, int lo, int hi)
{
    if (!(v > lo))
        return lo;
    if (!(v < hi))
        return hi;
    const int i = static_cast<int>(v);
    return i + (v > i);
}

// A pixel counts as covered by a section only this far inside its edges, and
// the box of pixels a cube may touch is one pixel wider on each side: float
// rounding on the way through the driver cannot undo a decision.
constexpr double EdgeMargin = 0.05;
} // namespace

bool CubeOcclusion::Begin(const Mat4& viewModel, const Mat4& projection, int width, int height, double edge)
{
    const Mat4& p = projection;
    active_ = width > 0 && height > 0 && edge > 0 && p.at(3, 0) == 0 && p.at(3, 1) == 0 && p.at(3, 2) == -1 &&
              p.at(3, 3) == 0 && p.at(0, 1) == 0 && p.at(0, 2) == 0 && p.at(0, 3) == 0 && p.at(1, 0) == 0 &&
              p.at(1, 2) == 0 && p.at(1, 3) == 0 && p.at(0, 0) > 0 && p.at(1, 1) > 0 && p.at(2, 2) != 1 &&
              p.at(2, 2) != -1 && p.at(2, 3) != 0;
    if (!active_)
        return false;
    width_ = width;
    height_ = height;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m_[r][c] = viewModel.at(r, c);
    fx_ = p.at(0, 0) * width / 2;
    fy_ = p.at(1, 1) * height / 2;
    near_ = p.at(2, 3) / (p.at(2, 2) - 1);
    far_ = p.at(2, 3) / (p.at(2, 2) + 1);
    // Window depth = 0.5 + 0.5 * (-p22 + p23 / depth): its slope is p23 / (2 depth^2).
    depthScale_ = 2.0 / (std::abs(p.at(2, 3)) * 16777216.0);
    const double h = edge / 2;
    ex_ = h * (std::abs(m_[0][0]) + std::abs(m_[0][1]) + std::abs(m_[0][2]));
    ey_ = h * (std::abs(m_[1][0]) + std::abs(m_[1][1]) + std::abs(m_[1][2]));
    ez_ = h * (std::abs(m_[2][0]) + std::abs(m_[2][1]) + std::abs(m_[2][2]));

    // The section through the centre across the view: where the plane of the
    // centre's depth cuts the cube's twelve edges.
    section_.clear();
    const double n[3] = {m_[2][0], m_[2][1], m_[2][2]};
    for (int axis = 0; axis < 3; ++axis)
        for (int corner = 0; corner < 4; ++corner) {
            double a[3], b[3];
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            a[axis] = -h;
            b[axis] = h;
            a[u] = b[u] = corner & 1 ? h : -h;
            a[v] = b[v] = corner & 2 ? h : -h;
            const double fa = n[0] * a[0] + n[1] * a[1] + n[2] * a[2];
            const double fb = n[0] * b[0] + n[1] * b[1] + n[2] * b[2];
            if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0) || fa == fb)
                continue;
            const double t = fa / (fa - fb);
            double q[3];
            for (int k = 0; k < 3; ++k)
                q[k] = a[k] + (b[k] - a[k]) * t;
            const std::array<double, 2> point{fx_ * (m_[0][0] * q[0] + m_[0][1] * q[1] + m_[0][2] * q[2]),
                                              fy_ * (m_[1][0] * q[0] + m_[1][1] * q[1] + m_[1][2] * q[2])};
            // A plane through a corner meets it on two or three edges: once is enough.
            const bool seen = std::any_of(section_.begin(), section_.end(), [&](const auto& other) {
                return std::abs(other[0] - point[0]) + std::abs(other[1] - point[1]) < 1e-9 * (fx_ + fy_) * edge;
            });
            if (!seen)
                section_.push_back(point);
        }
    if (section_.size() < 3 || section_.size() > 6) { // a plane cuts a cube in at most six edges
        section_.clear();
    } else {
        double cx = 0, cy = 0;
        for (const auto& s : section_) {
            cx += s[0];
            cy += s[1];
        }
        cx /= double(section_.size());
        cy /= double(section_.size());
        std::sort(section_.begin(), section_.end(), [&](const auto& a, const auto& b) {
            return std::atan2(a[1] - cy, a[0] - cx) < std::atan2(b[1] - cy, b[0] - cx);
        });
    }
    sectionEdges_.clear();
    for (std::size_t k = 0; k < section_.size(); ++k) {
        const auto& a = section_[k];
        const auto& b = section_[(k + 1) % section_.size()];
        Edge e{b[0] - a[0], b[1] - a[1], 0, 0};
        e.length = std::hypot(e.dx, e.dy);
        e.perDy = e.dy != 0 ? 1 / e.dy : 0;
        sectionEdges_.push_back(e);
    }
    nearest_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                    std::numeric_limits<float>::infinity());
    tilesAcross_ = (width + TileSize - 1) >> TileShift;
    tilesDown_ = (height + TileSize - 1) >> TileShift;
    const auto tiles = static_cast<std::size_t>(tilesAcross_) * static_cast<std::size_t>(tilesDown_);
    farthest_.assign(tiles, std::numeric_limits<float>::infinity());
    stale_.assign(tiles, 0);
    return true;
}

CubeOcclusion::Place CubeOcclusion::Locate(const CubeInstance& c) const
{
    const double x = m_[0][0] * c.x + m_[0][1] * c.y + m_[0][2] * c.z + m_[0][3];
    const double y = m_[1][0] * c.x + m_[1][1] * c.y + m_[1][2] * c.z + m_[1][3];
    const double depth = -(m_[2][0] * c.x + m_[2][1] * c.y + m_[2][2] * c.z + m_[2][3]);
    return {0, 0, depth, x, y, depth - ez_ > near_ * 1.01 && depth + ez_ < far_};
}

void CubeOcclusion::Project(Place& place) const
{
    place.x = width_ / 2.0 + fx_ * place.viewX / place.depth;
    place.y = height_ / 2.0 + fy_ * place.viewY / place.depth;
}

void CubeOcclusion::Cover(const Place& at)
{
    if (section_.empty())
        return;
    const std::size_t n = section_.size(); // 3 to 6
    const double perDepth = 1 / at.depth;
    double v[6][2];
    double lo = at.y, hi = at.y;
    for (std::size_t k = 0; k < n; ++k) {
        v[k][0] = at.x + section_[k][0] * perDepth;
        v[k][1] = at.y + section_[k][1] * perDepth;
        lo = std::min(lo, v[k][1]);
        hi = std::max(hi, v[k][1]);
    }
    const int rowLo = CeilIndex(lo - 0.5, 0, height_);
    const int rowHi = FloorIndex(hi - 0.5, -1, height_ - 1);
    // Inside an edge from a to b: dx * (y - ay) - dy * (x - ax) >= margin * length,
    // that is dx * y + c >= dy * x with c the same for every row. The edges
    // are those of the section at depth 1, scaled.
    double dx[6], dy[6], c[6], perDy[6];
    for (std::size_t k = 0; k < n; ++k) {
        const Edge& e = sectionEdges_[k];
        dx[k] = e.dx * perDepth;
        dy[k] = e.dy * perDepth;
        c[k] = -dx[k] * v[k][1] + dy[k] * v[k][0] - EdgeMargin * e.length * perDepth;
        perDy[k] = e.perDy * at.depth;
    }
    const auto value = static_cast<float>(at.depth);
    for (int row = rowLo; row <= rowHi; ++row) {
        const double y = row + 0.5;
        double left = -1e300, right = 1e300;
        for (std::size_t k = 0; k < n; ++k) {
            const double rest = dx[k] * y + c[k];
            if (dy[k] > 0)
                right = std::min(right, rest * perDy[k]);
            else if (dy[k] < 0)
                left = std::max(left, rest * perDy[k]);
            else if (rest < 0)
                left = 1e300;
        }
        const int from = CeilIndex(left - 0.5, 0, width_);
        const int to = FloorIndex(right - 0.5, -1, width_ - 1);
        if (from > to)
            continue;
        float* line = nearest_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
        int lowered = 0;
        for (int i = from; i <= to; ++i) {
            lowered |= static_cast<int>(value < line[i]);
            line[i] = std::min(line[i], value);
        }
        if (lowered) {
            unsigned char* stale = stale_.data() + static_cast<std::size_t>(row >> TileShift) * tilesAcross_;
            for (int t = from >> TileShift; t <= to >> TileShift; ++t)
                stale[t] = 1;
        }
    }
}

float CubeOcclusion::TileFarthest(std::size_t tile)
{
    if (stale_[tile]) {
        stale_[tile] = 0;
        const int tx = static_cast<int>(tile % static_cast<std::size_t>(tilesAcross_));
        const int ty = static_cast<int>(tile / static_cast<std::size_t>(tilesAcross_));
        const int i0 = tx << TileShift, i1 = std::min(i0 + TileSize, width_);
        const int j0 = ty << TileShift, j1 = std::min(j0 + TileSize, height_);
        float farthest = -std::numeric_limits<float>::infinity();
        for (int j = j0; j < j1; ++j) {
            const float* line = nearest_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(width_);
            for (int i = i0; i < i1; ++i)
                farthest = std::max(farthest, line[i]);
        }
        farthest_[tile] = farthest;
    }
    return farthest_[tile];
}

bool CubeOcclusion::Covered(int i0, int i1, int j0, int j1, float limit)
{
    // The tiles first: when each holds only nearer things, so do the pixels.
    bool tilesCovered = true;
    for (int ty = j0 >> TileShift; ty <= j1 >> TileShift && tilesCovered; ++ty)
        for (int tx = i0 >> TileShift; tx <= i1 >> TileShift; ++tx) {
            const std::size_t tile = static_cast<std::size_t>(ty) * tilesAcross_ + static_cast<std::size_t>(tx);
            // Not a number compares false both ways: such a tile settles nothing.
            if (!(farthest_[tile] < limit) && !(TileFarthest(tile) < limit)) {
                tilesCovered = false;
                break;
            }
        }
    if (tilesCovered)
        return true;
    for (int j = j0; j <= j1; ++j) {
        const float* line = nearest_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(width_);
        for (int i = i0; i <= i1; ++i)
            if (!(line[i] < limit))
                return false;
    }
    return true;
}

void CubeOcclusion::AddBox(const CubeInstance& cube)
{
    if (!active_)
        return;
    Place at = Locate(cube);
    if (!at.inFront)
        return;
    Project(at);
    Cover(at);
}

bool CubeOcclusion::PointHidden(const CubeInstance& cube)
{
    if (!active_)
        return false;
    Place at = Locate(cube);
    if (!at.inFront)
        return false;
    // The box of pixels the cube may touch: its corners lie within the half
    // extents around the centre along each view axis.
    // Both depths are beyond the near plane, so the nearer divides more.
    const double x = at.viewX, y = at.viewY;
    const double perNear = 1 / (at.depth - ez_), perFar = 1 / (at.depth + ez_);
    const auto across = [&](double v) { return v * (v < 0 ? perNear : perFar); };
    const auto along = [&](double v) { return v * (v < 0 ? perFar : perNear); };
    const double left = width_ / 2.0 + fx_ * across(x - ex_);
    const double right = width_ / 2.0 + fx_ * along(x + ex_);
    const double bottom = height_ / 2.0 + fy_ * across(y - ey_);
    const double top = height_ / 2.0 + fy_ * along(y + ey_);
    if (right < 0 || left > width_ || top < 0 || bottom > height_) {
        // Wholly off the picture; a sprite whose centre is off it is not drawn at all.
        return true;
    }
    const int i0 = FloorIndex(left - 1.5, 0, width_);
    const int i1 = CeilIndex(right + 0.5, -1, width_ - 1);
    const int j0 = FloorIndex(bottom - 1.5, 0, height_);
    const int j1 = CeilIndex(top + 0.5, -1, height_ - 1);
    // Nearer by more than a few steps of the depth buffer: no tie can go either way.
    const auto limit = static_cast<float>(at.depth - 4 * at.depth * at.depth * depthScale_ - 1e-6 * at.depth);
    if (i0 > i1 || j0 > j1 || Covered(i0, i1, j0, j1, limit))
        return true;
    // Drawn: a sprite whose centre is on the picture covers its section.
    Project(at);
    if (at.x >= 0 && at.x <= width_ && at.y >= 0 && at.y <= height_)
        Cover(at);
    return false;
}

} // namespace scene
