/*
 * Implements the rotation and 4x4 matrix operations declared in maths.h: builders for translation,
 * scaling, frames, projections and look-at views, plus product, transforms, inversion and float
 * export. Each builder starts from a default Mat4, which is the identity, and overwrites entries
 * through at(row, column), which indexes the column-major array. Only Perspective clears the whole
 * matrix first. TransformPoint divides by the w that TransformHomogeneous yields. Inverse falls
 * back to the identity when elimination finds no usable pivot.
 */
#include "scene/maths.h"

namespace scene {

Vec3 RotateAround(const Vec3& v, const Vec3& axis, double degrees)
{
    // Rodrigues' formula.
    const double a = Radians(degrees);
    const double c = std::cos(a);
    const double s = std::sin(a);
    // The axis must be unit length for the result to keep v's length. Example: v (1,0,0), axis
    // (0,0,1), 90 degrees gives c 0, s 1 and Cross (0,1,0), so the result is (0,1,0).
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1 - c));
}

Mat4 Mat4::Translation(const Vec3& t)
{
    // The identity default leaves the upper 3x3 and row 3 alone, so t=(2,3,4) only sets column 3
    // to (2,3,4,1).
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Scaling(const Vec3& s)
{
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Mat4 Mat4::Frame(const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& origin)
{
    Mat4 r;
    // Row 3 keeps the identity's (0,0,0,1), so the origin column acts as a point with w 1 and the
    // axes as directions.
    const Vec3 columns[4] = {xAxis, yAxis, zAxis, origin};
    for (int c = 0; c < 4; ++c) {
        r.at(0, c) = columns[c].x;
        r.at(1, c) = columns[c].y;
        r.at(2, c) = columns[c].z;
    }
    return r;
}

Mat4 Mat4::Perspective(double fovYDegrees, double aspect, double nearPlane, double farPlane)
{
    const double f = 1.0 / std::tan(Radians(fovYDegrees) / 2);
    Mat4 r;
    // Cleared because the identity's 1 at (3,3) would spoil w, which must come out as -z from the
    // -1 at (3,2).
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // Example: fovY 90 gives f 1; with near 1 and far 3, (2,2) is -2 and (2,3) is -3. z=-1 maps to
    // -1/1 = -1 and z=-3 maps to 3/3 = 1.
    r.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    r.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    r.at(3, 2) = -1;
    return r;
}

Mat4 Mat4::Orthographic(double left, double right, double bottom, double top, double nearPlane, double farPlane)
{
    Mat4 r;
    // The identity's (3,3)=1 is kept, so w stays 1. x from left to right maps to -1..1, and
    // z=-near maps to -1.
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = -2 / (farPlane - nearPlane);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return r;
}

Mat4 Mat4::LookAt(const Vec3& eye, const Vec3& centre, const Vec3& up)
{
    const Vec3 f = Normalized(centre - eye);
    Vec3 s = Normalized(Cross(f, up));
    if (Length(s) == 0) // looking along up: any side vector will do
        s = Normalized(Cross(f, std::abs(f.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0}));
    // s is perpendicular to f and both are unit, so u is unit without normalising.
    const Vec3 u = Cross(s, f);
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(0, 1) = s.y;
    r.at(0, 2) = s.z;
    r.at(1, 0) = u.x;
    r.at(1, 1) = u.y;
    r.at(1, 2) = u.z;
    // The rows are s, u and -f, so the view looks down its own -Z.
    r.at(2, 0) = -f.x;
    r.at(2, 1) = -f.y;
    r.at(2, 2) = -f.z;
    // The translation is minus the rotated eye; the third row is -f, so its entry is +Dot(f, eye).
    r.at(0, 3) = -Dot(s, eye);
    r.at(1, 3) = -Dot(u, eye);
    r.at(2, 3) = Dot(f, eye);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const
{
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += at(row, k) * o.at(k, col);
            r.at(row, col) = sum;
        }
    return r;
}

std::array<double, 4> Mat4::TransformHomogeneous(const Vec3& p) const
{
    std::array<double, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[static_cast<std::size_t>(row)] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
    return r;
}

Vec3 Mat4::TransformPoint(const Vec3& p) const
{
    const auto h = TransformHomogeneous(p);
    // When w is 0 the division is skipped and the raw x, y, z come back; for affine matrices w is
    // 1.
    const double w = h[3] != 0 ? h[3] : 1;
    return {h[0] / w, h[1] / w, h[2] / w};
}

Vec3 Mat4::TransformVector(const Vec3& v) const
{
    // Uses only the upper 3x3: no translation and no w division.
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::Inverse() const
{
    // Gauss-Jordan elimination with partial pivoting.
    double a[4][8];
    // The augmented block [M | I] becomes [I | M^-1] once every column is eliminated.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = at(r, c);
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        // Partial pivoting takes the largest remaining magnitude in the column to limit rounding
        // error.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c]))
                pivot = r;
        // Only a column whose candidates are all below 1e-300 in magnitude counts as singular.
        // Nearly singular matrices are still inverted.
        if (std::abs(a[pivot][c]) < 1e-300)
            return Identity();
        if (pivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(a[c][k], a[pivot][k]);
        // Scales the pivot row so its pivot becomes 1.
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] /= d;
        // Rows both above and below the pivot are cleared, so no back-substitution is needed.
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            const double f = a[r][c];
            if (f != 0)
                for (int k = 0; k < 8; ++k)
                    a[r][k] -= f * a[c][k];
        }
    }
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.at(row, col) = a[row][col + 4];
    return r;
}

std::array<float, 16> Mat4::ToFloats() const
{
    std::array<float, 16> r{};
    // Copies in storage order, so the float array stays column-major.
    for (std::size_t i = 0; i < 16; ++i)
        r[i] = static_cast<float>(m[i]);
    return r;
}

} // namespace scene
