#pragma once

// Scene nodes: a tree of objects, each with a position in its parent's frame,
// an orthonormal direction/up pair, a scale, visibility and a material.
//
// Orientation: a node's local Z axis points along its direction, its local Y
// axis along its up vector, its local X axis along up x direction. A mesh
// made with its nose along +Z and its top along +Y therefore flies along the
// direction with its top towards up. Setting a direction or an up that is
// zero or parallel to the other vector is refused: the call returns false and
// the last valid orientation stays.
//
// Roll, pitch and turn are absolute angles in degrees: setting one turns the
// node by the difference from the value it holds (roll about the direction,
// pitch about the local X axis, turn about the up vector). They are the values
// last set through these calls, kept in -180..180; setting a direction or up
// directly does not change them.

#include "scene/maths.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scene {

// A picture for a texture: width x height RGBA bytes, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

enum class Blending { Opaque, Transparent, Additive };

struct MaterialSide {
    Rgba ambient{0.2f, 0.2f, 0.2f, 1};
    Rgba diffuse{0.8f, 0.8f, 0.8f, 1};
    Rgba specular{0, 0, 0, 1};
    Rgba emission{0, 0, 0, 1};
    float shininess = 0;
};

struct Material {
    MaterialSide front;
    MaterialSide back;
    Blending blending = Blending::Opaque;
    std::shared_ptr<const Picture> texture; // none: plain colours
    bool textureReplace = false;            // the texture's colour as is, unlit
    bool blackTransparent = false;          // black texels are not drawn
    bool depthWrite = true;
    bool linearMinification = true;

    // Both sides one colour: ambient a fifth of it, diffuse the colour.
    void SetColour(const Rgba& colour);
};

// Triangles with normals and texture coordinates, shared by every node that
// shows them. Normals point out of the front faces (counter-clockwise).
struct MeshData {
    std::vector<float> positions; // x y z per vertex
    std::vector<float> normals;   // x y z per vertex
    std::vector<float> uvs;       // u v per vertex
    std::vector<uint32_t> indices;
    Vec3 min, max; // the bounding box

    std::size_t VertexCount() const { return positions.size() / 3; }
    Vec3 Vertex(std::size_t i) const { return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}; }
    void ComputeBounds();
    void InvertNormals();
};

// Unit shapes: a cube of edge 1 centred at the origin; a sphere of radius 1;
// a disk of radius 1 in the XY plane facing +Z; a quad of side 1 facing +Z.
std::shared_ptr<const MeshData> UnitCube();
std::shared_ptr<const MeshData> MakeSphere(int slices, int stacks);
std::shared_ptr<const MeshData> MakeDisk(int slices, int loops);
std::shared_ptr<const MeshData> UnitQuad();

enum class NodeKind { Dummy, Cube, Sphere, Disk, Sprite, Mesh, CubeBatch, MeshBatch, SkyDome, Camera, Light };

class Node {
public:
    explicit Node(NodeKind kind = NodeKind::Dummy) : kind_(kind) {}
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeKind Kind() const { return kind_; }
    Node* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }

    // Makes a child of type T (constructed with args) and returns it.
    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *child;
        Adopt(std::move(child));
        return ref;
    }
    Node& Adopt(std::unique_ptr<Node> child);
    // Removes and destroys a child (and its children). False when not a child.
    bool Remove(const Node* child);
    void RemoveChildren();

    Vec3 position;
    Vec3 scale{1, 1, 1};
    bool visible = true;
    std::string name;
    double tag = 0;
    Material material;

    Vec3 Direction() const { return direction_; }
    Vec3 Up() const { return up_; }
    Vec3 Right() const { return Cross(up_, direction_); }
    bool SetDirection(const Vec3& direction);
    bool SetUp(const Vec3& up);
    // Both at once (e.g. copied from another node); refused as a pair.
    bool SetOrientation(const Vec3& direction, const Vec3& up);

    double RollAngle() const { return roll_; }
    double PitchAngle() const { return pitch_; }
    double TurnAngle() const { return turn_; }
    void SetRollAngle(double degrees);
    void SetPitchAngle(double degrees);
    void SetTurnAngle(double degrees);
    // Relative turns by the given degrees.
    void Roll(double degrees);
    void Pitch(double degrees);
    void Turn(double degrees);

    // Local frame (scale, then orientation, then position) and the product of
    // every ancestor's.
    Mat4 LocalMatrix() const;
    Mat4 WorldMatrix() const;
    Vec3 AbsolutePosition() const { return WorldMatrix().TransformPoint({0, 0, 0}); }
    // Visible and every ancestor visible.
    bool ShownInTree() const;

    // Copies placement, orientation, angles, scale, visibility and material
    // (not children, not the shape) from another node.
    void CopyPlacementFrom(const Node& other);

    // The frame from the shape's own coordinates into the node's (identity
    // but for a mesh turned by FaceModel).
    virtual Mat4 ShapeMatrix() const { return Mat4::Identity(); }

private:
    NodeKind kind_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    Vec3 direction_{0, 0, 1};
    Vec3 up_{0, 1, 0};
    double roll_ = 0, pitch_ = 0, turn_ = 0;
};

// An invisible handle: optional wire cube of edge `cubeSize` and its axes.
class Dummy : public Node {
public:
    Dummy() : Node(NodeKind::Dummy) {}
    double cubeSize = 1;
    bool showCube = false;
    bool showAxes = false;
};

// A box of width (x), height (y), depth (z) centred on its position.
class Cube : public Node {
public:
    Cube() : Node(NodeKind::Cube) {}
    double width = 1, height = 1, depth = 1;
};

class Sphere : public Node {
public:
    Sphere() : Node(NodeKind::Sphere) {}
    double radius = 0.5;
    int slices = 16, stacks = 16;
};

// A flat disk in the node's XY plane, facing its local +Z (its direction).
class Disk : public Node {
public:
    Disk() : Node(NodeKind::Disk) {}
    double outerRadius = 0.5;
    int slices = 16, loops = 1;
    double textureRepeat = 1; // the texture spans the disk this many times
};

// A textured rectangle that always faces the camera, width x height in world
// units (its scale does not size it). Sprites are blended (black texels
// transparent by default), write no depth and are drawn last.
class Sprite : public Node {
public:
    Sprite() : Node(NodeKind::Sprite)
    {
        material.blending = Blending::Transparent;
        material.blackTransparent = true;
        material.depthWrite = false;
        material.textureReplace = true;
    }
    double width = 1, height = 1;
};

// Shared geometry with this node's transform and front/back material.
class Mesh : public Node {
public:
    Mesh() : Node(NodeKind::Mesh) {}
    std::shared_ptr<const MeshData> data;

    // Says where the model's nose and top point in its file (the program's
    // birds: nose (0, 1, 0), top (0, 0, 1)). The model is then turned so
    // that its nose follows the node's direction and its top the node's up:
    // a bird with direction (0, 1, 0) and up (0, 0, 1) looks as in its file.
    void FaceModel(const Vec3& nose, const Vec3& top);
    Mat4 ShapeMatrix() const override { return modelFrame_; }
    // Shares another mesh's geometry and model frame (a copy of a template).
    void CopyModelFrom(const Mesh& other)
    {
        data = other.data;
        modelFrame_ = other.modelFrame_;
    }

private:
    Mat4 modelFrame_;
};

// Many cubes of one edge length in one draw: a position and a colour each.
struct CubeInstance {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0; // red + 256*green + 65536*blue
};
class CubeBatch : public Node {
public:
    CubeBatch();
    std::vector<CubeInstance> instances;
    double edge = 1;
    // Level of detail: a cube that would cover fewer pixels across than this
    // is drawn as a point sprite shaded as the cube would be (each of its
    // pixels finds the cube face it sees), one vertex instead of a box.
    // 0: always boxes.
    double pointSpritePixels = 0;
    // With level of detail: point sprites that nearer cubes certainly cover
    // are left out of the frame (the picture is the same, pixel for pixel).
    bool occlusionCull = true;
    // Bumped by whoever changes `instances`, so the renderer uploads them
    // again; unique among all batches ever made.
    uint64_t version;
    void Changed() { ++version; }
};

// Many copies of one mesh in one draw: a frame and two colours each.
struct MeshInstance {
    // From the mesh's own coordinates into the batch node's: the columns of the
    // x, y and z axes, then the origin (a model frame, orientation, scale and
    // position in one). Keep the axes a rotation times one scale: normals are
    // turned by the same axes.
    float frame[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Multiply the material's front and back sides (ambient, diffuse,
    // emission); red + 256*green + 65536*blue.
    uint32_t front = 0xFFFFFF, back = 0xFFFFFF;
};
class MeshBatch : public Node {
public:
    MeshBatch() : Node(NodeKind::MeshBatch) {}
    std::shared_ptr<const MeshData> data;
    std::vector<MeshInstance> instances; // uploaded every frame, near to far
};

// A sky of elevation bands (degrees from -90 to 90) around the camera.
struct SkyBand {
    double startAngle = 0, stopAngle = 90;
    Rgba startColour, stopColour;
    int stacks = 1;
};
class SkyDome : public Node {
public:
    SkyDome() : Node(NodeKind::SkyDome) {}
    std::vector<SkyBand> bands;
    // The dome's "up" (its poles); +Z by default, +Y for a Y-up world.
    Vec3 zenith{0, 0, 1};
};

// The scene's one omni light.
class Light : public Node {
public:
    Light() : Node(NodeKind::Light) {}
    Rgba ambient{0, 0, 0, 1};
    Rgba diffuse{1, 1, 1, 1};
    Rgba specular{1, 1, 1, 1};
    double constantAttenuation = 1;
};

} // namespace scene
