#pragma once

// Vectors, matrices and colours of the scene layer. Doubles throughout; the
// renderer converts to floats only when it hands matrices to OpenGL.
// Matrices are column-major (m[column * 4 + row]), as OpenGL reads them, and
// act on column vectors: world = M * local.

#include <array>
#include <cmath>
#include <cstdint>

namespace scene {

inline constexpr double Pi = 3.14159265358979323846;
inline double Radians(double degrees) { return degrees * Pi / 180.0; }
inline double Degrees(double radians) { return radians * 180.0 / Pi; }

struct Vec3 {
    double x = 0, y = 0, z = 0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    bool operator==(const Vec3&) const = default;
};

inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }
// The unit vector along v; v itself when its length is zero.
inline Vec3 Normalized(const Vec3& v)
{
    const double l = Length(v);
    return l > 0 ? v / l : v;
}
// v turned by `degrees` around the unit axis (right-hand rule).
Vec3 RotateAround(const Vec3& v, const Vec3& axis, double degrees);

struct Mat4 {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& at(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
    double at(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }

    static Mat4 Identity() { return {}; }
    static Mat4 Translation(const Vec3& t);
    static Mat4 Scaling(const Vec3& s);
    // Columns: the three axes and the origin of a frame.
    static Mat4 Frame(const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& origin);
    // A right-handed perspective projection; fovY in degrees.
    static Mat4 Perspective(double fovYDegrees, double aspect, double nearPlane, double farPlane);
    static Mat4 Orthographic(double left, double right, double bottom, double top, double nearPlane, double farPlane);
    // The view matrix of an eye looking at `centre`.
    static Mat4 LookAt(const Vec3& eye, const Vec3& centre, const Vec3& up);

    Mat4 operator*(const Mat4& o) const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 TransformVector(const Vec3& v) const;
    // x, y, z and w of M * (p, 1).
    std::array<double, 4> TransformHomogeneous(const Vec3& p) const;
    // The inverse; the identity when the matrix is singular.
    Mat4 Inverse() const;
    std::array<float, 16> ToFloats() const;
};

// A colour for the renderer: red, green, blue, alpha, each 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Rgba&) const = default;
};
// From the program's colour form (red + 256*green + 65536*blue).
inline Rgba FromColour(uint32_t colour, float alpha = 1.0f)
{
    return {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
            static_cast<float>((colour >> 16) & 0xFF) / 255.0f, alpha};
}
inline Rgba FromBytes(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

} // namespace scene
