/*
 * Implements node.h: orientation checks and angle wrapping, material colours, mesh bounds, the
 * generated unit meshes, tree ownership, orientation updates and matrices. Each orientation setter
 * first checks its input with Usable. It then makes up_ orthogonal to direction_ again, so the
 * pair stays orthonormal. LocalMatrix builds a frame from Right, up and direction, each scaled,
 * plus position. WorldMatrix multiplies in the ancestors' frames. Mesh builders append through
 * PushVertex to three parallel arrays and add index triples per triangle.
 */
#include "scene/node.h"

#include <algorithm>

namespace scene {

namespace {

constexpr double Tiny = 1e-9;

// A vector is usable as an orientation axis when it has a length and is not
// parallel to the other axis.
bool Usable(const Vec3& v, const Vec3& other)
{
    const double l = Length(v);
    // NaN fails the > test as well, and isfinite rejects infinite lengths.
    if (!(l > Tiny) || !std::isfinite(l))
        return false;
    // With `other` unit, the cross length is the sine of the angle between them. Anything within
    // about 1e-6 radians of parallel or antiparallel is refused.
    return Length(Cross(v / l, other)) > 1e-6;
}

double Wrap180(double degrees)
{
    // fmod keeps the dividend's sign, so a lies in (-360, 360) and is shifted into (-180, 180].
    // Examples: 190 gives -170, -180 gives 180, 540 gives 180.
    double a = std::fmod(degrees, 360.0);
    if (a > 180)
        a -= 360;
    else if (a <= -180)
        a += 360;
    return a;
}

} // namespace

void Material::SetColour(const Rgba& colour)
{
    for (MaterialSide* side : {&front, &back}) {
        side->diffuse = colour;
        // Example: red 1 gives ambient red 0.2. Alpha is kept as given.
        side->ambient = {colour.r / 5, colour.g / 5, colour.b / 5, colour.a};
    }
}

void MeshData::ComputeBounds()
{
    if (positions.empty()) {
        min = max = {};
        return;
    }
    // Seeding with the first vertex, not zero, keeps the origin out of boxes that do not contain
    // it.
    min = max = Vertex(0);
    for (std::size_t i = 1; i < VertexCount(); ++i) {
        const Vec3 v = Vertex(i);
        min = {std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
        max = {std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
    }
}

void MeshData::InvertNormals()
{
    for (float& n : normals)
        n = -n;
    // The bound skips a trailing incomplete triangle. Swapping two corners reverses the winding,
    // so front faces flip along with the normals.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        std::swap(indices[t + 1], indices[t + 2]);
}

namespace {

void PushVertex(MeshData& m, const Vec3& p, const Vec3& n, double u, double v)
{
    m.positions.insert(m.positions.end(), {float(p.x), float(p.y), float(p.z)});
    m.normals.insert(m.normals.end(), {float(n.x), float(n.y), float(n.z)});
    m.uvs.insert(m.uvs.end(), {float(u), float(v)});
}

} // namespace

std::shared_ptr<const MeshData> UnitCube()
{
    // Built once on first call; every later call shares the same mesh. Each face gets its own four
    // vertices, making 24 vertices and 36 indices, so normals stay flat per face.
    static const std::shared_ptr<const MeshData> cube = [] {
        auto m = std::make_shared<MeshData>();
        const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const Vec3& n : normals) {
            // Two axes across the face, so that a x b = n.
            const Vec3 a = std::abs(n.x) > 0 ? Vec3{0, 1, 0} : (std::abs(n.y) > 0 ? Vec3{0, 0, 1} : Vec3{1, 0, 0});
            // b = n x a with a perpendicular to n, so a x b = n. Example: n (1,0,0) gives a
            // (0,1,0) and b (0,0,1). The corners below then run counter-clockwise seen from n.
            const Vec3 b = Cross(n, a);
            const auto base = static_cast<uint32_t>(m->VertexCount());
            const Vec3 c = n * 0.5;
            PushVertex(*m, c - a * 0.5 - b * 0.5, n, 0, 0);
            PushVertex(*m, c + a * 0.5 - b * 0.5, n, 1, 0);
            PushVertex(*m, c + a * 0.5 + b * 0.5, n, 1, 1);
            PushVertex(*m, c - a * 0.5 + b * 0.5, n, 0, 1);
            m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        m->ComputeBounds();
        return m;
    }();
    return cube;
}

std::shared_ptr<const MeshData> MakeSphere(int slices, int stacks)
{
    slices = std::max(3, slices);
    stacks = std::max(2, stacks);
    auto m = std::make_shared<MeshData>();
    // stacks+1 rings of slices+1 vertices. Column j=slices repeats j=0's position with u 1, so the
    // texture closes the seam. The poles lie on ±Z, and a unit position doubles as its normal.
    for (int i = 0; i <= stacks; ++i) {
        const double phi = Pi * i / stacks - Pi / 2; // -90 .. 90 degrees
        for (int j = 0; j <= slices; ++j) {
            const double theta = 2 * Pi * j / slices;
            const Vec3 n{std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)};
            PushVertex(*m, n, n, double(j) / slices, double(i) / stacks);
        }
    }
    const auto row = static_cast<uint32_t>(slices + 1);
    for (uint32_t i = 0; i < uint32_t(stacks); ++i)
        for (uint32_t j = 0; j < uint32_t(slices); ++j) {
            // a is vertex (i, j) and b the same slice one stack up; each quad becomes two
            // triangles. Example: 16 by 16 gives 289 vertices and 512 triangles.
            const uint32_t a = i * row + j, b = a + row;
            m->indices.insert(m->indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    m->ComputeBounds();
    return m;
}

std::shared_ptr<const MeshData> MakeDisk(int slices, int loops)
{
    slices = std::max(3, slices);
    loops = std::max(1, loops);
    auto m = std::make_shared<MeshData>();
    const Vec3 n{0, 0, 1};
    // Vertex 0 is the centre; ring l then starts at index 1+(l-1)*(slices+1).
    PushVertex(*m, {0, 0, 0}, n, 0.5, 0.5);
    for (int l = 1; l <= loops; ++l) {
        const double r = double(l) / loops;
        for (int j = 0; j <= slices; ++j) {
            const double theta = 2 * Pi * j / slices;
            const Vec3 p{r * std::cos(theta), r * std::sin(theta), 0};
            // Radius 1 maps onto the 0..1 texture square.
            PushVertex(*m, p, n, 0.5 + p.x / 2, 0.5 + p.y / 2);
        }
    }
    const auto row = static_cast<uint32_t>(slices + 1);
    for (uint32_t j = 0; j < uint32_t(slices); ++j)
        m->indices.insert(m->indices.end(), {0, 1 + j, 2 + j});
    for (uint32_t l = 1; l < uint32_t(loops); ++l)
        for (uint32_t j = 0; j < uint32_t(slices); ++j) {
            // b is the same angle one ring out. Example: slices 3 and loops 2 give row 4; l=1, j=0
            // gives a=1 and b=5.
            const uint32_t a = 1 + (l - 1) * row + j, b = a + row;
            m->indices.insert(m->indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    m->ComputeBounds();
    return m;
}

std::shared_ptr<const MeshData> UnitQuad()
{
    static const std::shared_ptr<const MeshData> quad = [] {
        auto m = std::make_shared<MeshData>();
        const Vec3 n{0, 0, 1};
        // v runs opposite to y: 1 along the bottom edge, 0 along the top.
        PushVertex(*m, {-0.5, -0.5, 0}, n, 0, 1);
        PushVertex(*m, {0.5, -0.5, 0}, n, 1, 1);
        PushVertex(*m, {0.5, 0.5, 0}, n, 1, 0);
        PushVertex(*m, {-0.5, 0.5, 0}, n, 0, 0);
        m->indices = {0, 1, 2, 0, 2, 3};
        m->ComputeBounds();
        return m;
    }();
    return quad;
}

CubeBatch::CubeBatch() : Node(NodeKind::CubeBatch)
{
    static uint64_t batches = 0;
    // Each batch starts in its own block of 2^40 versions (the second at 2*2^40). Changed adds 1,
    // so versions stay unique until one batch is bumped 2^40 times.
    version = ++batches << 40;
}

void Mesh::FaceModel(const Vec3& nose, const Vec3& top)
{
    // If top is parallel to nose, y and then x are zero and the call returns, keeping the previous
    // frame; a zero nose does the same. Example: nose (0,1,0) and top (0,0,1) give x (-1,0,0); the
    // inverse maps the nose to +Z.
    const Vec3 z = Normalized(nose);
    const Vec3 y = Normalized(top - z * Dot(top, z));
    const Vec3 x = Cross(y, z);
    if (Length(x) < 1e-9)
        return;
    // The rows of the model's frame: file coordinates into node coordinates.
    modelFrame_ = Mat4::Frame(x, y, z, {}).Inverse();
}

Node& Node::Adopt(std::unique_ptr<Node> child)
{
    // The node lives behind a unique_ptr, so the returned reference survives later growth of
    // children_.
    child->parent_ = this;
    children_.push_back(std::move(child));
    return *children_.back();
}

bool Node::Remove(const Node* child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end())
        return false;
    // Destroying the unique_ptr destroys the child and its whole subtree.
    children_.erase(it);
    return true;
}

void Node::RemoveChildren() { children_.clear(); }

bool Node::SetDirection(const Vec3& direction)
{
    if (!Usable(direction, up_))
        return false;
    direction_ = Normalized(direction);
    // Removes the new direction's part from the old up. Example: direction (0,1,1) with up (0,1,0)
    // gives up (0,0.707,-0.707).
    up_ = Normalized(up_ - direction_ * Dot(up_, direction_));
    return true;
}

bool Node::SetUp(const Vec3& up)
{
    if (!Usable(up, direction_))
        return false;
    const Vec3 u = Normalized(up);
    up_ = Normalized(u - direction_ * Dot(u, direction_));
    return true;
}

bool Node::SetOrientation(const Vec3& direction, const Vec3& up)
{
    const double l = Length(direction);
    // Up is checked against the new direction, not the current one, so a pair can replace an
    // orientation that the single setters would refuse halfway.
    if (!(l > Tiny) || !std::isfinite(l) || !Usable(up, direction / l))
        return false;
    direction_ = Normalized(direction);
    const Vec3 u = Normalized(up);
    up_ = Normalized(u - direction_ * Dot(u, direction_));
    return true;
}

void Node::Roll(double degrees) { up_ = Normalized(RotateAround(up_, direction_, degrees)); }

void Node::Pitch(double degrees)
{
    // Normalising guards against drift; up and direction turn together, so they stay
    // perpendicular.
    const Vec3 right = Normalized(Right());
    direction_ = Normalized(RotateAround(direction_, right, degrees));
    up_ = Normalized(RotateAround(up_, right, degrees));
}

void Node::Turn(double degrees) { direction_ = Normalized(RotateAround(direction_, up_, degrees)); }

void Node::SetRollAngle(double degrees)
{
    // Turns by the difference from the stored angle. Example: roll_ 170 set to 190 rolls 20 and
    // stores -170.
    Roll(degrees - roll_);
    roll_ = Wrap180(degrees);
}

void Node::SetPitchAngle(double degrees)
{
    Pitch(degrees - pitch_);
    pitch_ = Wrap180(degrees);
}

void Node::SetTurnAngle(double degrees)
{
    Turn(degrees - turn_);
    turn_ = Wrap180(degrees);
}

Mat4 Node::LocalMatrix() const
{
    // Frame puts the scaled axes in the columns, so this equals translation times rotation times
    // scale.
    return Mat4::Frame(Normalized(Right()) * scale.x, up_ * scale.y, direction_ * scale.z, position);
}

Mat4 Node::WorldMatrix() const
{
    Mat4 m = LocalMatrix();
    // Each ancestor multiplies from the left, giving root * ... * parent * local.
    for (const Node* p = parent_; p; p = p->parent_)
        m = p->LocalMatrix() * m;
    return m;
}

bool Node::ShownInTree() const
{
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible)
            return false;
    return true;
}

void Node::CopyPlacementFrom(const Node& other)
{
    // Kind, parent, children, name and tag are not copied.
    position = other.position;
    scale = other.scale;
    visible = other.visible;
    material = other.material;
    direction_ = other.direction_;
    up_ = other.up_;
    roll_ = other.roll_;
    pitch_ = other.pitch_;
    turn_ = other.turn_;
}

} // namespace scene
