#pragma once

// Draws a Scene through a Camera with OpenGL 3.3 (core profile). The same
// renderer serves the on-screen viewer widget and the off-screen renderer.
// It must be used with its context current; it keeps the GPU copies of the
// meshes, pictures and cube batches it has seen and drops those whose
// owners are gone.
//
// Order of a frame: background, sky domes, opaque objects, cube and mesh batches
// (batches with back faces culled: their cubes are closed), dummies' axes and
// wire cubes, then blended objects and sprites from far to near without
// writing depth.

#include "scene/cube_occlusion.h"
#include "scene/scene.h"

#include <QOpenGLExtraFunctions>

#include <array>

#include <map>
#include <memory>
#include <string>

namespace scene {

class Renderer : protected QOpenGLExtraFunctions {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders; false (with the log in `error`) when the context
    // cannot run them.
    bool Initialize(std::string* error = nullptr);
    bool Initialized() const { return initialized_; }
    // Draws into the bound framebuffer; width and height in device pixels.
    void Render(const Scene& scene, const Camera& camera, int width, int height);
    // Frees every GPU object (call with the context current, before it goes).
    void Release();

    // What the last frame drew, for tests and benchmarks.
    struct Stats {
        int objects = 0;
        std::size_t batchCubes = 0;    // boxes and point sprites
        std::size_t batchPoints = 0;   // of which drawn as point sprites
        std::size_t meshInstances = 0; // copies drawn by mesh batches
    };
    const Stats& LastFrame() const { return stats_; }

private:
    struct GpuMesh {
        std::weak_ptr<const MeshData> owner;
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<const Picture> owner;
        unsigned id = 0;
    };
    struct GpuBatch {
        unsigned vao = 0, instanceVbo = 0;
        unsigned pointVao = 0;     // the same buffer read one instance a vertex
        std::size_t nearCount = 0; // level of detail: boxes first, then points
        const void* owner = nullptr;
        uint64_t version = ~uint64_t{0};
        std::size_t capacity = 0, count = 0;
        bool seen = false;
        // What the level-of-detail upload was made for: the same cubes seen
        // the same way keep it (a repaint without a change costs nothing).
        struct DetailKey {
            uint64_t version = ~uint64_t{0};
            std::array<double, 16> viewModel{}, projection{};
            int width = 0, height = 0;
            double edge = 0, pointSpritePixels = 0;
            bool occlusionCull = false;
            bool operator==(const DetailKey&) const = default;
        } detail;
    };
    struct GpuMeshBatch {
        unsigned vao = 0, instanceVbo = 0;
        // The mesh the array reads (its buffer changes when it is uploaded again).
        const MeshData* mesh = nullptr;
        unsigned meshVbo = 0;
        std::size_t capacity = 0, count = 0;
        bool seen = false;
    };
    struct Blended {
        const Node* node;
        Mat4 model;
        double depth;
    };

    GpuMesh& MeshFor(const std::shared_ptr<const MeshData>& data);
    unsigned TextureFor(const std::shared_ptr<const Picture>& picture, bool linear);
    GpuBatch& BatchFor(const CubeBatch& batch);
    void DrawNode(const Node& node, const Mat4& parent, const Camera& camera, const Mat4& view);
    void DrawMesh(const std::shared_ptr<const MeshData>& data, const Mat4& model, const Material& material);
    void DrawBatch(const CubeBatch& batch, const Mat4& model);
    void DrawMeshBatch(const MeshBatch& batch, const Mat4& model);
    // Splits the batch by projected size and uploads boxes then points.
    void UploadByDetail(const CubeBatch& batch, const Mat4& model, GpuBatch& b);
    void DrawPoints(const CubeBatch& batch, const Mat4& model, GpuBatch& b);
    void DrawSky(const SkyDome& sky, const Mat4& view, const Mat4& projection, double nearPlane, double farPlane);
    void DrawLines(const std::vector<float>& lines, const Mat4& mvp); // x y z r g b a per vertex
    void SetMaterial(const Material& material);
    std::shared_ptr<const MeshData> ShapeFor(const Node& node, Mat4& shapeScale);
    void CollectGarbage();

    bool initialized_ = false;
    unsigned litProgram_ = 0, flatProgram_ = 0, pointProgram_ = 0;
    unsigned lineVao_ = 0, lineVbo_ = 0;
    std::map<const MeshData*, GpuMesh> meshes_;
    std::map<const Picture*, GpuTexture> textures_;
    std::map<const CubeBatch*, GpuBatch> batches_;
    std::map<const MeshBatch*, GpuMeshBatch> meshBatches_;
    std::map<std::pair<int, int>, std::shared_ptr<const MeshData>> spheres_, disks_;
    std::vector<Blended> blended_;
    std::vector<float> lines_;
    Mat4 view_, projection_;
    Vec3 eye_;
    int width_ = 1, height_ = 1;
    Vec3 lightPos_;
    Rgba lightAmbient_, lightDiffuse_, lightSpecular_;
    std::vector<CubeInstance> detailScratch_;
    std::vector<MeshInstance> meshScratch_; // a mesh batch's copies, near to far
    std::vector<float> detailDepth_;
    CubeOcclusion occlusion_;
    Stats stats_;
    float uvScale_ = 1.0f;
};

} // namespace scene
