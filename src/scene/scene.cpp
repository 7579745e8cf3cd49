/*
 * Provides tree traversal, ray picking and rectangle counting for a scene. Pick takes a world ray
 * from the camera and walks the tree depth-first. It carries the ray into each node's frame
 * through the inverse world (times shape) matrix and tests the node's local box. The nearest hit
 * is kept. CountInRectangle projects node origins and cube centres to the screen and counts those
 * inside the rectangle. In both, a hidden node hides its whole subtree.
 */
#include "scene/scene.h"

#include <algorithm>

namespace scene {

void ForEachNode(Node& root, const std::function<void(Node&)>& visit)
{
    // Pre-order: a node is visited before its children.
    visit(root);
    for (const auto& child : root.Children())
        ForEachNode(*child, visit);
}

std::optional<double> HitBox(const Ray& ray, const Vec3& min, const Vec3& max)
{
    double tNear = -std::numeric_limits<double>::infinity();
    double tFar = std::numeric_limits<double>::infinity();
    const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const double lo[3] = {min.x, min.y, min.z};
    const double hi[3] = {max.x, max.y, max.z};
    // Slab test: each axis narrows the interval of t that lies inside the box.
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to a slab is inside it for every t or for none.
        if (d[a] == 0) {
            if (o[a] < lo[a] || o[a] > hi[a])
                return std::nullopt;
            continue;
        }
        double t1 = (lo[a] - o[a]) / d[a];
        double t2 = (hi[a] - o[a]) / d[a];
        if (t1 > t2)
            std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        // An empty interval means a miss; tFar below 0 means the box lies behind the origin.
        if (tNear > tFar || tFar < 0)
            return std::nullopt;
    }
    // An origin inside the box gives tNear below 0, reported as 0. Example: origin (0,0,-5),
    // direction (0,0,1) and box ±1 give 4.
    return std::max(tNear, 0.0);
}

namespace {

// The local box a node occupies, for the kinds that can be picked.
std::optional<std::pair<Vec3, Vec3>> LocalBox(const Node& node)
{
    switch (node.Kind()) {
    case NodeKind::Cube: {
        const auto& c = static_cast<const Cube&>(node);
        // Boxes use the kind's own sizes; the node's scale comes in through WorldMatrix.
        const Vec3 h{c.width / 2, c.height / 2, c.depth / 2};
        return std::pair{-h, h};
    }
    case NodeKind::Sphere: {
        const double r = static_cast<const Sphere&>(node).radius;
        return std::pair{Vec3{-r, -r, -r}, Vec3{r, r, r}};
    }
    case NodeKind::Disk: {
        const double r = static_cast<const Disk&>(node).outerRadius;
        // Gives the flat disk a small thickness so a ray can hit it.
        return std::pair{Vec3{-r, -r, -0.001}, Vec3{r, r, 0.001}};
    }
    case NodeKind::Sprite: {
        const auto& s = static_cast<const Sprite&>(node);
        // A cube of half the larger side, so the test holds whichever way the sprite is turned to
        // face the camera.
        const double r = std::max(s.width, s.height) / 2;
        return std::pair{Vec3{-r, -r, -r}, Vec3{r, r, r}};
    }
    case NodeKind::Mesh: {
        const auto& m = static_cast<const Mesh&>(node);
        if (!m.data)
            return std::nullopt;
        return std::pair{m.data->min, m.data->max};
    }
    default: return std::nullopt;
    }
}

Ray ToLocal(const Ray& ray, const Mat4& inverse)
{
    // Not normalised: distances along the local ray equal world distances.
    return {inverse.TransformPoint(ray.origin), inverse.TransformVector(ray.direction)};
}

void PickIn(Node& node, const Ray& ray, PickResult& best)
{
    if (!node.visible)
        return;
    if (node.Kind() == NodeKind::CubeBatch) {
        auto& batch = static_cast<CubeBatch&>(node);
        const Ray local = ToLocal(ray, node.WorldMatrix().Inverse());
        // Instance centres are in batch coordinates; no shape matrix applies here.
        const double h = batch.edge / 2;
        for (std::size_t i = 0; i < batch.instances.size(); ++i) {
            const auto& c = batch.instances[i];
            const Vec3 centre{c.x, c.y, c.z};
            // Strict less-than keeps the first hit found when distances tie.
            if (auto t = HitBox(local, centre - Vec3{h, h, h}, centre + Vec3{h, h, h}); t && *t < best.distance) {
                best.node = &node;
                best.instance = static_cast<int>(i);
                best.distance = *t;
            }
        }
    } else if (auto box = LocalBox(node)) {
        const Ray local = ToLocal(ray, (node.WorldMatrix() * node.ShapeMatrix()).Inverse());
        if (auto t = HitBox(local, box->first, box->second); t && *t < best.distance) {
            best.node = &node;
            best.instance = -1;
            best.distance = *t;
        }
    }
    for (const auto& child : node.Children())
        PickIn(*child, ray, best);
}

bool Inside(const std::optional<ScreenPoint>& p, double x0, double y0, double x1, double y1)
{
    // The corners may come in either order.
    return p && p->x >= std::min(x0, x1) && p->x <= std::max(x0, x1) && p->y >= std::min(y0, y1) &&
           p->y <= std::max(y0, y1);
}

int CountIn(const Node& node, const Camera& camera, double x0, double y0, double x1, double y1, int w, int h)
{
    if (!node.visible)
        return 0;
    int count = 0;
    if (node.Kind() == NodeKind::CubeBatch) {
        const auto& batch = static_cast<const CubeBatch&>(node);
        const Mat4 world = node.WorldMatrix();
        for (const auto& c : batch.instances)
            if (Inside(camera.Project(world.TransformPoint({c.x, c.y, c.z}), w, h), x0, y0, x1, y1))
                ++count;
    } else if (LocalBox(node)) {
        if (Inside(camera.Project(node.AbsolutePosition(), w, h), x0, y0, x1, y1))
            ++count;
    }
    for (const auto& child : node.Children())
        count += CountIn(*child, camera, x0, y0, x1, y1, w, h);
    return count;
}

} // namespace

PickResult Pick(const Scene& scene, const Camera& camera, double x, double y, int width, int height)
{
    PickResult best;
    // PickIn records a non-const Node pointer in the result, hence the cast.
    PickIn(const_cast<Dummy&>(scene.root), camera.PickRay(x, y, width, height), best);
    return best;
}

int CountInRectangle(const Scene& scene, const Camera& camera, double x0, double y0, double x1, double y1, int width,
                     int height)
{
    return CountIn(scene.root, camera, x0, y0, x1, y1, width, height);
}

} // namespace scene
