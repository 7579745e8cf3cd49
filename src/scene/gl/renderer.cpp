/*
 * Draws a scene tree with OpenGL 3.3 through three programs: a lit one for meshes and instanced
 * copies, a flat one for lines and sky, and one that ray-casts distant cubes inside point sprites.
 * Render draws sky domes without depth, walks the tree drawing opaque shapes and batches at once
 * while queueing dummy lines and blended nodes, then draws the lines and the blended queue far to
 * near, and ends by freeing GPU objects no longer in use. Meshes, textures and batch buffers are
 * cached in maps keyed by their source's address. Initialize must succeed, with the context
 * current, before anything draws.
 */
#include "scene/gl/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace scene {

namespace {

// Three ways to place a vertex: as given (plain meshes), as the unit cube scaled by uEdge and
// moved by a per-instance offset (cube batches), or through a per-instance 3x3 frame plus origin
// (mesh batches). Plain meshes get a white tint; instanced cubes take their instance colour, and
// mesh copies take separate front and back colours, all with alpha forced to 1.
const char* LitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aOffset;
layout(location = 4) in vec4 aColour;
layout(location = 5) in vec3 aAxisX;
layout(location = 6) in vec3 aAxisY;
layout(location = 7) in vec3 aAxisZ;
layout(location = 8) in vec3 aOrigin;
layout(location = 9) in vec4 aFront;
layout(location = 10) in vec4 aBack;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat3 uNormalMat;
uniform bool uInstanced;
uniform bool uMeshInstanced;
uniform float uEdge;
uniform float uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
out vec4 vBack;
void main() {
    vec3 p = uInstanced ? aPos * uEdge + aOffset : aPos;
    vec3 n = aNormal;
    if (uMeshInstanced) {
        mat3 frame = mat3(aAxisX, aAxisY, aAxisZ);
        p = frame * aPos + aOrigin;
        n = frame * aNormal;
    }
    vec4 w = uModel * vec4(p, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * n;
    vUv = aUv * uUvScale;
    vColour = uMeshInstanced ? vec4(aFront.rgb, 1.0) : (uInstanced ? vec4(aColour.rgb, 1.0) : vec4(1.0));
    vBack = uMeshInstanced ? vec4(aBack.rgb, 1.0) : vColour;
    gl_Position = uProj * uView * w;
}
)";

// Per-pixel Blinn-Phong with one point light. Back faces take uBack, the back tint and a flipped
// normal only when two-sided lighting is on. The ambient term always adds 0.2 to the light's
// ambient, so it is never zero. A texture replaces or multiplies the colour, and with
// uBlackTransparent a texel whose channels sum below 0.06 is discarded. uOpaque forces alpha to 1,
// and each channel is clamped to 1.
const char* LitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
in vec4 vBack;
struct Side { vec4 ambient; vec4 diffuse; vec4 specular; vec4 emission; float shininess; };
uniform Side uFront;
uniform Side uBack;
uniform vec3 uLightPos;
uniform vec4 uLightAmbient;
uniform vec4 uLightDiffuse;
uniform vec4 uLightSpecular;
uniform vec3 uEye;
uniform bool uTwoSided;
uniform bool uTextured;
uniform bool uReplace;
uniform bool uBlackTransparent;
uniform bool uOpaque;
uniform sampler2D uTex;
out vec4 fragColour;
void main() {
    bool front = gl_FrontFacing || !uTwoSided;
    Side m = front ? uFront : uBack;
    vec4 tint = front ? vColour : vBack;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing && uTwoSided) n = -n;
    vec4 diffuse = m.diffuse * tint;
    vec3 ambient = m.ambient.rgb * tint.rgb;
    vec3 emission = m.emission.rgb * tint.rgb;
    vec3 l = normalize(uLightPos - vWorld);
    float nd = max(dot(n, l), 0.0);
    vec3 colour = emission + ambient * (uLightAmbient.rgb + vec3(0.2)) + diffuse.rgb * uLightDiffuse.rgb * nd;
    if (nd > 0.0 && m.shininess > 0.0) {
        vec3 h = normalize(l + normalize(uEye - vWorld));
        colour += m.specular.rgb * uLightSpecular.rgb * pow(max(dot(n, h), 0.0), m.shininess);
    }
    float alpha = diffuse.a;
    if (uTextured) {
        vec4 t = texture(uTex, vUv);
        if (uBlackTransparent && t.r + t.g + t.b < 0.06) discard;
        if (uReplace) { colour = t.rgb; alpha = t.a; }
        else { colour *= t.rgb; alpha *= t.a; }
    }
    if (uOpaque) alpha = 1.0;
    fragColour = vec4(min(colour, vec3(1.0)), alpha);
}
)";

// One colour per vertex and a single combined matrix; used for the dummies' lines and for the sky
// dome.
const char* FlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColour;
uniform mat4 uMvp;
out vec4 vColour;
void main() { vColour = aColour; gl_Position = uMvp * vec4(aPos, 1.0); }
)";

const char* FlatFragment = R"(#version 330 core
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

// Point sprites of a cube batch. Per sprite (vertex): the square that holds
// the cube's picture, and the colour of each of the three faces the eye can
// see, lit at the face's centre. Per pixel: the ray through the pixel enters
// the cube (in the batch's frame) by one of those faces, or misses it.
const char* PointVertex = R"(#version 330 core
layout(location = 0) in vec3 aOffset;
layout(location = 1) in vec4 aColour;
struct Side { vec4 ambient; vec4 diffuse; vec4 specular; vec4 emission; float shininess; };
uniform Side uFront;
uniform mat4 uModel;
uniform mat4 uMvp;
uniform mat3 uNormalMat;
uniform vec4 uCorner[4]; // clip offsets of four corners; the other four are their negatives
uniform vec2 uHalfViewport;
uniform float uEdge;
uniform float uPixelsPerUnit;
uniform vec3 uEyeLocal;
uniform vec3 uLightPos;
uniform vec4 uLightAmbient;
uniform vec4 uLightDiffuse;
uniform vec4 uLightSpecular;
uniform vec3 uEye;
flat out vec3 vLow;
flat out vec3 vHigh;
flat out vec3 vFaceX;
flat out vec3 vFaceY;
flat out vec3 vFaceZ;
vec3 Lit(vec3 normal) {
    vec3 world = (uModel * vec4(aOffset + normal * (0.5 * uEdge), 1.0)).xyz;
    vec3 n = normalize(uNormalMat * normal);
    vec3 diffuse = uFront.diffuse.rgb * aColour.rgb;
    vec3 ambient = uFront.ambient.rgb * aColour.rgb;
    vec3 emission = uFront.emission.rgb * aColour.rgb;
    vec3 l = normalize(uLightPos - world);
    float nd = max(dot(n, l), 0.0);
    vec3 colour = emission + ambient * (uLightAmbient.rgb + vec3(0.2)) + diffuse * uLightDiffuse.rgb * nd;
    if (nd > 0.0 && uFront.shininess > 0.0) {
        vec3 hv = normalize(l + normalize(uEye - world));
        colour += uFront.specular.rgb * uLightSpecular.rgb * pow(max(dot(n, hv), 0.0), uFront.shininess);
    }
    return min(colour, vec3(1.0));
}
void main() {
    vec4 clip = uMvp * vec4(aOffset, 1.0);
    gl_Position = clip;
    // The square reaches as far as the farthest corner's picture.
    vec2 centre = clip.xy / clip.w;
    bool ahead = clip.w > 0.0;
    float reach = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec4 a = clip + uCorner[k];
        vec4 b = clip - uCorner[k];
        ahead = ahead && a.w > 0.0 && b.w > 0.0;
        vec2 da = abs(a.xy / a.w - centre) * uHalfViewport;
        vec2 db = abs(b.xy / b.w - centre) * uHalfViewport;
        reach = max(reach, max(max(da.x, da.y), max(db.x, db.y)));
    }
    // The square holds every pixel whose centre lies within reach of the
    // point's (a quarter pixel spare for rounding); a corner behind the eye:
    // the cube's enclosing sphere, widened.
    float across = ahead ? 2.0 * reach + 0.25 : uEdge * 1.7320508 * 1.15 * uPixelsPerUnit / max(clip.w, 1e-6) + 1.0;
    gl_PointSize = clamp(across, 1.0, 255.0);
    vec3 h = vec3(0.5 * uEdge);
    vLow = aOffset - h - uEyeLocal;
    vHigh = aOffset + h - uEyeLocal;
    vec3 toEye = sign(uEyeLocal - aOffset);
    vFaceX = Lit(vec3(toEye.x, 0.0, 0.0));
    vFaceY = Lit(vec3(0.0, toEye.y, 0.0));
    vFaceZ = Lit(vec3(0.0, 0.0, toEye.z));
}
)";

// The ray's direction through pixel (x, y) is uRay + x uRayX + y uRayY (in
// the batch's frame, to scale): linear in the pixel, so nothing is divided
// but the slab distances.
const char* PointFragment = R"(#version 330 core
flat in vec3 vLow;
flat in vec3 vHigh;
flat in vec3 vFaceX;
flat in vec3 vFaceY;
flat in vec3 vFaceZ;
uniform vec3 uRay;
uniform vec3 uRayX;
uniform vec3 uRayY;
out vec4 fragColour;
void main() {
    vec3 dir = uRay + gl_FragCoord.x * uRayX + gl_FragCoord.y * uRayY;
    vec3 inv = 1.0 / dir;
    vec3 t0 = vLow * inv;
    vec3 t1 = vHigh * inv;
    vec3 tmin = min(t0, t1);
    vec3 tmax = max(t0, t1);
    float tn = max(max(tmin.x, tmin.y), tmin.z);
    float tf = min(min(tmax.x, tmax.y), tmax.z);
    if (tn > tf || tn <= 0.0) discard;
    fragColour = vec4(tn == tmin.x ? vFaceX : (tn == tmin.y ? vFaceY : vFaceZ), 1.0);
    // The depth stays the centre's, so that hidden sprites fail the depth
    // test before they are shaded; for cubes this small the order of the
    // centres is the order of the faces.
}
)";

// Normals need this matrix rather than the model matrix so that they stay perpendicular to
// surfaces under non-uniform scale, such as a cube scaled by its width, height and depth.
std::array<float, 9> NormalMatrix(const Mat4& model)
{
    const Mat4 inv = model.Inverse();
    std::array<float, 9> n{};
    // (M^-1)^T, upper 3x3, column-major.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            n[static_cast<std::size_t>(c * 3 + r)] = static_cast<float>(inv.at(c, r));
    return n;
}

} // namespace

Renderer::~Renderer() = default;

// Compiles and links the lit, flat and point programs in that order, stopping at the first failure
// with the driver's log in `error`. On failure initialized_ stays false, so Render draws nothing
// and Release does nothing.
bool Renderer::Initialize(std::string* error)
{
    initializeOpenGLFunctions();
    auto compile = [&](const char* vs, const char* fs, unsigned& program) {
        auto shader = [&](GLenum kind, const char* source) -> GLuint {
            const GLuint s = glCreateShader(kind);
            glShaderSource(s, 1, &source, nullptr);
            glCompileShader(s);
            GLint ok = 0;
            glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
            if (!ok) {
                // Logs longer than the buffer are cut short; glGetShaderInfoLog always ends what
                // it writes with a null.
                char log[2048] = {};
                glGetShaderInfoLog(s, sizeof log, nullptr, log);
                if (error)
                    *error = log;
                glDeleteShader(s);
                return 0;
            }
            return s;
        };
        const GLuint v = shader(GL_VERTEX_SHADER, vs);
        // The fragment shader is compiled only when the vertex shader succeeded, so `error` holds
        // the first failure's log.
        const GLuint f = v ? shader(GL_FRAGMENT_SHADER, fs) : 0;
        if (!v || !f)
            return false;
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        // Deleting attached shaders only flags them; GL frees them once the program itself is
        // deleted.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            if (error)
                *error = log;
            return false;
        }
        return true;
    };
    if (!compile(LitVertex, LitFragment, litProgram_) || !compile(FlatVertex, FlatFragment, flatProgram_) ||
        !compile(PointVertex, PointFragment, pointProgram_))
        return false;
    // One vertex array and buffer serve both the lines and the sky, refilled and re-pointed on
    // every draw.
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    initialized_ = true;
    return true;
}

// Deletes every GL object the renderer holds, so it must run with the same context current;
// afterwards Initialize is needed again before Render draws anything.
void Renderer::Release()
{
    if (!initialized_)
        return;
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [key, t] : textures_)
        glDeleteTextures(1, &t.id);
    for (auto& [key, b] : batches_) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteVertexArrays(1, &b.pointVao);
        glDeleteBuffers(1, &b.instanceVbo);
    }
    for (auto& [key, b] : meshBatches_) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.instanceVbo);
    }
    meshes_.clear();
    textures_.clear();
    batches_.clear();
    meshBatches_.clear();
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(flatProgram_);
    glDeleteProgram(pointProgram_);
    initialized_ = false;
}

// Cached by the MeshData's address. The weak owner tells a live entry from a stale one whose
// address a new MeshData now occupies; a stale entry's buffers are deleted and the mesh is
// uploaded again. The contents are uploaded once, so changing a MeshData in place goes unseen
// while it lives.
Renderer::GpuMesh& Renderer::MeshFor(const std::shared_ptr<const MeshData>& data)
{
    auto it = meshes_.find(data.get());
    if (it != meshes_.end() && !it->second.owner.expired() && it->second.owner.lock() == data)
        return it->second;
    if (it != meshes_.end()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        meshes_.erase(it);
    }
    GpuMesh m;
    m.owner = data;
    const std::size_t n = data->VertexCount();
    std::vector<float> interleaved;
    interleaved.reserve(n * 8);
    // Eight floats per vertex: position, normal, uv. Missing or short normal and uv arrays read as
    // zeros, so a mesh without uvs gets (0, 0) at every vertex.
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k)
            interleaved.push_back(data->positions[3 * i + k]);
        for (int k = 0; k < 3; ++k)
            interleaved.push_back(i * 3 + k < data->normals.size() ? data->normals[3 * i + k] : 0.0f);
        for (int k = 0; k < 2; ++k)
            interleaved.push_back(i * 2 + k < data->uvs.size() ? data->uvs[2 * i + k] : 0.0f);
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(6 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data->indices.size() * sizeof(uint32_t)), data->indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.indexCount = static_cast<int>(data->indices.size());
    // The caller gets a reference into meshes_; erasing that entry in a later call leaves the
    // reference dangling.
    return meshes_[data.get()] = m;
}

// Cached the same way as meshes. Mipmaps are always generated; `linear` picks trilinear
// minification, otherwise nearest. Magnification is always linear, and the texture repeats in both
// directions, which a disk's uv scale relies on.
unsigned Renderer::TextureFor(const std::shared_ptr<const Picture>& picture, bool linear)
{
    auto it = textures_.find(picture.get());
    if (it != textures_.end() && it->second.owner.lock() == picture)
        return it->second.id;
    if (it != textures_.end()) {
        glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
    }
    GpuTexture t;
    t.owner = picture;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    textures_[picture.get()] = t;
    return t.id;
}

// Per-batch state keyed by the CubeBatch's address and marked seen for CollectGarbage. The first
// time, it builds a vertex array that reads positions and normals from the shared unit cube mesh,
// with no uv array, plus a per-instance offset (location 3) and a colour (location 4, bytes scaled
// to 0..1) from the batch's own instance buffer.
Renderer::GpuBatch& Renderer::BatchFor(const CubeBatch& batch)
{
    GpuBatch& b = batches_[&batch];
    b.seen = true;
    if (!b.vao) {
        const GpuMesh& cube = MeshFor(UnitCube());
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.instanceVbo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, cube.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glDisableVertexAttribArray(2);
        glVertexAttrib2f(2, 0, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cube.ebo);
        glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(CubeInstance), nullptr);
        glVertexAttribDivisor(3, 1);
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CubeInstance),
                              reinterpret_cast<void*>(offsetof(CubeInstance, colour)));
        glVertexAttribDivisor(4, 1);
        glBindVertexArray(0);
        // The point array is only created here; UploadByDetail points it into the instance buffer.
        glGenVertexArrays(1, &b.pointVao);
    }
    if (batch.pointSpritePixels > 0)
        return b; // uploaded by UploadByDetail, sorted by detail, when the view or the cubes change
    // Without level of detail the upload happens only when the batch object or its version
    // changes. The buffer only grows, to at least 16 instances, except that a different batch at a
    // reused address always reallocates: 10 cubes reserve 16, and 12 later fit without a new
    // allocation.
    if (b.owner != &batch || b.version != batch.version) {
        glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
        const std::size_t n = batch.instances.size();
        if (n > b.capacity || b.owner != &batch) {
            b.capacity = std::max<std::size_t>(n, 16);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.capacity * sizeof(CubeInstance)), nullptr, GL_DYNAMIC_DRAW);
        }
        if (n)
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n * sizeof(CubeInstance)), batch.instances.data());
        b.count = n;
        // All cubes count as near, so DrawPoints finds nothing to draw and every cube is drawn as
        // a box.
        b.nearCount = n;
        b.owner = &batch;
        b.version = batch.version;
        b.detail = {}; // the buffer no longer holds a level-of-detail upload
    }
    return b;
}

// Sorts the batch into near cubes drawn as boxes and far ones drawn as point sprites, then uploads
// them to the instance buffer. The work is skipped when version, view-model and projection
// matrices, viewport, edge, sprite size and culling flag all match the last upload for this batch,
// so a still camera costs nothing.
void Renderer::UploadByDetail(const CubeBatch& batch, const Mat4& model, GpuBatch& b)
{
    // Depth along the view of each cube's centre; a cube farther than
    // `split` covers fewer than pointSpritePixels pixels across.
    const Mat4 vm = view_ * model;
    GpuBatch::DetailKey made;
    made.version = batch.version;
    made.viewModel = vm.m;
    made.projection = projection_.m;
    made.width = width_;
    made.height = height_;
    made.edge = batch.edge;
    made.pointSpritePixels = batch.pointSpritePixels;
    made.occlusionCull = batch.occlusionCull;
    if (b.owner == &batch && b.detail == made)
        return;
    b.detail = made;
    // Only the model's x axis gives the scale, so a non-uniform scale is judged by x alone.
    const double scale = Length(model.TransformVector({1, 0, 0}));
    const double pixelsPerUnit = projection_.at(1, 1) * height_ / 2;
    // split is the depth at which an edge spans pointSpritePixels pixels: with projection (1, 1) =
    // 2 and height 600 (600 pixels per unit at depth 1), edge 0.1, scale 1 and 4 pixels, split =
    // 0.1 × 600 / 4 = 15.
    const float split = static_cast<float>(batch.edge * scale * pixelsPerUnit / batch.pointSpritePixels);
    // Row 2 of view times model, negated, gives a centre's distance in front of the eye as one dot
    // product, without a full transform.
    const float r0 = float(-vm.at(2, 0)), r1 = float(-vm.at(2, 1)), r2 = float(-vm.at(2, 2)), r3 = float(-vm.at(2, 3));
    std::size_t n = batch.instances.size();
    detailDepth_.resize(n);
    float lo = 0, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const CubeInstance& c = batch.instances[i];
        const float depth = r0 * c.x + r1 * c.y + r2 * c.z + r3;
        detailDepth_[i] = depth;
        lo = i ? std::min(lo, depth) : depth;
        hi = i ? std::max(hi, depth) : depth;
    }
    // Boxes first, then points, each near to far (in depth buckets), so that
    // what lies behind fails the depth test before it is shaded.
    constexpr int Buckets = 256;
    // perBucket maps lo..hi onto buckets 0..255; when all depths are equal it is zero and every
    // cube lands in bucket 0.
    const float perBucket = hi > lo ? (Buckets - 1) / (hi - lo) : 0;
    const auto key = [&](float depth) {
        // Far cubes get keys 256..511, so one counting sort over 512 keys puts every box before
        // every point. With lo 0, hi 51 and split 15, perBucket is 5: depth 10 gets key 50 and
        // depth 20 gets 256 + 100 = 356.
        return (depth > split ? Buckets : 0) + static_cast<int>((depth - lo) * perBucket);
    };
    std::array<std::size_t, 2 * Buckets + 1> start{};
    // Key k is counted in start[k + 1]; the prefix sums then make start[k] the first slot of key
    // k.
    for (std::size_t i = 0; i < n; ++i)
        ++start[static_cast<std::size_t>(key(detailDepth_[i])) + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    // The count of keys below 256, that is, of boxes.
    const std::size_t nearEnd = start[Buckets];
    detailScratch_.resize(n);
    // Each cube goes to its key's next free slot, so cubes keep their batch order within a bucket.
    for (std::size_t i = 0; i < n; ++i)
        detailScratch_[start[static_cast<std::size_t>(key(detailDepth_[i]))]++] = batch.instances[i];
    // Point sprites that nearer cubes hide are not uploaded at all.
    if (batch.occlusionCull && occlusion_.Begin(vm, projection_, width_, height_, batch.edge)) {
        // Every box enters the occluder before any point is tested, so each point is checked
        // against all of them.
        for (std::size_t i = 0; i < nearEnd; ++i)
            occlusion_.AddBox(detailScratch_[i]);
        // Kept points are packed down in place; n shrinks, but nearEnd and the boxes stay as they
        // are.
        std::size_t kept = nearEnd;
        for (std::size_t i = nearEnd; i < n; ++i)
            if (!occlusion_.PointHidden(detailScratch_[i]))
                detailScratch_[kept++] = detailScratch_[i];
        n = kept;
    }
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
    // Refilled whenever the view moves, hence a stream buffer; it grows like the one in BatchFor.
    if (n > b.capacity || b.owner != &batch) {
        b.capacity = std::max<std::size_t>(n, 16);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.capacity * sizeof(CubeInstance)), nullptr, GL_STREAM_DRAW);
    }
    if (n)
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n * sizeof(CubeInstance)), detailScratch_.data());
    b.count = n;
    b.nearCount = nearEnd;
    b.owner = &batch;
    b.version = ~uint64_t{0}; // a later frame without level of detail uploads again
    // The points read the far part of the same buffer, one cube a vertex.
    glBindVertexArray(b.pointVao);
    // The point attributes start nearEnd instances into the buffer, so point 0 is the first far
    // cube; they are re-pointed on every upload because nearEnd changes with the view.
    const auto offset = [&](std::size_t extra) {
        return reinterpret_cast<void*>(nearEnd * sizeof(CubeInstance) + extra);
    };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(CubeInstance), offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CubeInstance),
                          offset(offsetof(CubeInstance, colour)));
    glBindVertexArray(0);
}

// Draws the far part of an UploadByDetail buffer, one point per cube, with the point program. It
// shares the light values that Render stored, and leaves the lit program in use for the boxes that
// DrawBatch draws next.
void Renderer::DrawPoints(const CubeBatch& batch, const Mat4& model, GpuBatch& b)
{
    const std::size_t points = b.count - b.nearCount;
    if (!points)
        return;
    const unsigned p = pointProgram_;
    glUseProgram(p);
    const auto uniform = [&](const char* name) { return glGetUniformLocation(p, name); };
    const auto set3 = [&](const char* name, const Vec3& v) {
        glUniform3f(uniform(name), float(v.x), float(v.y), float(v.z));
    };
    const Mat4 mvp = projection_ * view_ * model;
    const auto mf = model.ToFloats(), mvpf = mvp.ToFloats();
    glUniformMatrix4fv(uniform("uModel"), 1, GL_FALSE, mf.data());
    glUniformMatrix4fv(uniform("uMvp"), 1, GL_FALSE, mvpf.data());
    const auto nm = NormalMatrix(model);
    glUniformMatrix3fv(uniform("uNormalMat"), 1, GL_FALSE, nm.data());
    // Corners (+-h, +-h, h) in clip coordinates, relative to the centre.
    const double h = batch.edge / 2;
    std::array<float, 16> corners{};
    // The two low bits of k choose the signs of x and y. Only the first three columns of mvp are
    // applied, so each entry is an offset from the centre's clip position, which the shader both
    // adds and subtracts.
    for (int k = 0; k < 4; ++k) {
        const double local[3] = {k & 1 ? h : -h, k & 2 ? h : -h, h};
        for (int r = 0; r < 4; ++r)
            corners[static_cast<std::size_t>(4 * k + r)] =
                static_cast<float>(mvp.at(r, 0) * local[0] + mvp.at(r, 1) * local[1] + mvp.at(r, 2) * local[2]);
    }
    glUniform4fv(uniform("uCorner"), 4, corners.data());
    // Half the viewport turns differences in normalised device coordinates into pixels.
    glUniform2f(uniform("uHalfViewport"), float(std::max(width_, 1)) / 2, float(std::max(height_, 1)) / 2);
    // The slab test in the shaders works in the batch's own frame, so the eye is carried into it.
    const Vec3 eyeLocal = model.Inverse().TransformPoint(eye_);
    set3("uEyeLocal", eyeLocal);
    set3("uEye", eye_);
    // The point on the far plane under pixel (x, y) is F / F.w with F linear
    // in x and y; F.xyz - eye F.w points the same way as the ray (F.w keeps
    // one sign over the picture) and is linear too.
    const Mat4 inverse = mvp.Inverse();
    const auto column = [&](int c) {
        return std::array<double, 4>{inverse.at(0, c), inverse.at(1, c), inverse.at(2, c), inverse.at(3, c)};
    };
    const auto c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    // Column c of the inverse is what one unit of clip coordinate c adds. Pixel (x, y) has device
    // x·sx − 1 and y·sy − 1 and lies on the far plane at z = 1, w = 1, so F = c0(x·sx − 1) +
    // c1(y·sy − 1) + c2 + c3, which gives f0, fx and fy below.
    const double sx = 2.0 / std::max(width_, 1), sy = 2.0 / std::max(height_, 1);
    std::array<double, 4> f0{}, fx{}, fy{};
    for (std::size_t r = 0; r < 4; ++r) {
        f0[r] = c2[r] + c3[r] - c0[r] - c1[r];
        fx[r] = c0[r] * sx;
        fy[r] = c1[r] * sy;
    }
    // Since F.w keeps one sign over the picture, one factor turns every ray to point away from the
    // eye.
    const double side = c2[3] + c3[3] < 0 ? -1 : 1; // F.w in the middle of the picture
    // Because mvp includes the model matrix, F is in the batch's frame, the same frame as eyeLocal
    // and the shaders' slab bounds.
    const auto ray = [&](const std::array<double, 4>& f) {
        return Vec3{f[0] - eyeLocal.x * f[3], f[1] - eyeLocal.y * f[3], f[2] - eyeLocal.z * f[3]} * side;
    };
    set3("uRay", ray(f0));
    set3("uRayX", ray(fx));
    set3("uRayY", ray(fy));
    glUniform1f(uniform("uEdge"), static_cast<float>(batch.edge));
    // The same pixels-per-unit figure UploadByDetail used for split; the shader uses it for the
    // fallback size when a corner lies behind the eye.
    glUniform1f(uniform("uPixelsPerUnit"),
                static_cast<float>(projection_.at(1, 1) * height_ / 2 * Length(model.TransformVector({1, 0, 0}))));
    set3("uLightPos", lightPos_);
    glUniform4f(uniform("uLightAmbient"), lightAmbient_.r, lightAmbient_.g, lightAmbient_.b, 1);
    glUniform4f(uniform("uLightDiffuse"), lightDiffuse_.r, lightDiffuse_.g, lightDiffuse_.b, 1);
    glUniform4f(uniform("uLightSpecular"), lightSpecular_.r, lightSpecular_.g, lightSpecular_.b, 1);
    const MaterialSide& front = batch.material.front;
    const auto set4 = [&](const char* name, const Rgba& c) { glUniform4f(uniform(name), c.r, c.g, c.b, c.a); };
    set4("uFront.ambient", front.ambient);
    set4("uFront.diffuse", front.diffuse);
    set4("uFront.specular", front.specular);
    set4("uFront.emission", front.emission);
    glUniform1f(uniform("uFront.shininess"), front.shininess);
    // Sprites are drawn opaque and write depth whatever the material's blending, so nearer points
    // hide farther ones.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glBindVertexArray(b.pointVao);
    glDrawArrays(GL_POINTS, 0, GLsizei(points));
    glBindVertexArray(0);
    glDisable(GL_PROGRAM_POINT_SIZE);
    // glUniform writes to the program in use, and DrawBatch's uniform calls after this target the
    // lit program.
    glUseProgram(litProgram_);
    stats_.batchPoints += points;
}

// Writes both sides of the material into the lit program, which must already be in use, and sets
// blending and depth writes. A texture counts only with positive width and height; otherwise
// uTextured is false and the texture unit is left as it was.
void Renderer::SetMaterial(const Material& material)
{
    auto side = [&](const char* name, const MaterialSide& s) {
        const std::string base(name);
        auto set4 = [&](const char* field, const Rgba& c) {
            glUniform4f(glGetUniformLocation(litProgram_, (base + "." + field).c_str()), c.r, c.g, c.b, c.a);
        };
        set4("ambient", s.ambient);
        set4("diffuse", s.diffuse);
        set4("specular", s.specular);
        set4("emission", s.emission);
        glUniform1f(glGetUniformLocation(litProgram_, (base + ".shininess").c_str()), s.shininess);
    };
    side("uFront", material.front);
    side("uBack", material.back);
    const bool textured = material.texture && material.texture->width > 0 && material.texture->height > 0;
    glUniform1i(glGetUniformLocation(litProgram_, "uTextured"), textured);
    if (textured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(material.texture, material.linearMinification));
        glUniform1i(glGetUniformLocation(litProgram_, "uTex"), 0);
    }
    glUniform1i(glGetUniformLocation(litProgram_, "uReplace"), material.textureReplace);
    // 1 except while DrawNode draws an opaque disk, when it holds the disk's textureRepeat.
    glUniform1f(glGetUniformLocation(litProgram_, "uUvScale"), uvScale_);
    glUniform1i(glGetUniformLocation(litProgram_, "uBlackTransparent"), material.blackTransparent);
    glUniform1i(glGetUniformLocation(litProgram_, "uOpaque"), material.blending == Blending::Opaque);
    if (material.blending == Blending::Opaque) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        // Additive adds the source times its alpha onto what is drawn; every other non-opaque mode
        // is ordinary alpha blending.
        glBlendFunc(GL_SRC_ALPHA, material.blending == Blending::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    glDepthMask(material.depthWrite ? GL_TRUE : GL_FALSE);
}

// Does nothing for a null mesh or one without indices. uMeshInstanced is not set here; it stays 0
// because DrawMeshBatch resets it after each use.
void Renderer::DrawMesh(const std::shared_ptr<const MeshData>& data, const Mat4& model, const Material& material)
{
    if (!data || data->indices.empty())
        return;
    const GpuMesh& m = MeshFor(data);
    SetMaterial(material);
    const auto mf = model.ToFloats();
    glUniformMatrix4fv(glGetUniformLocation(litProgram_, "uModel"), 1, GL_FALSE, mf.data());
    const auto nm = NormalMatrix(model);
    glUniformMatrix3fv(glGetUniformLocation(litProgram_, "uNormalMat"), 1, GL_FALSE, nm.data());
    glUniform1i(glGetUniformLocation(litProgram_, "uInstanced"), 0);
    glVertexAttrib4f(4, 1, 1, 1, 1);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++stats_.objects;
}

// Level-of-detail batches are sorted and uploaded first; others were uploaded by BatchFor with
// every cube near, so DrawPoints returns at once. batchCubes ends as every uploaded cube, culled
// points excluded: the far ones are added after the points, the near ones after the boxes.
void Renderer::DrawBatch(const CubeBatch& batch, const Mat4& model)
{
    GpuBatch& b = BatchFor(batch);
    if (batch.pointSpritePixels > 0)
        UploadByDetail(batch, model, b);
    // An empty batch returns before any GL state is touched.
    if (!b.count)
        return;
    DrawPoints(batch, model, b);
    stats_.batchCubes += b.count - b.nearCount;
    if (!b.nearCount)
        return;
    SetMaterial(batch.material);
    const auto mf = model.ToFloats();
    glUniformMatrix4fv(glGetUniformLocation(litProgram_, "uModel"), 1, GL_FALSE, mf.data());
    const auto nm = NormalMatrix(model);
    glUniformMatrix3fv(glGetUniformLocation(litProgram_, "uNormalMat"), 1, GL_FALSE, nm.data());
    glUniform1i(glGetUniformLocation(litProgram_, "uInstanced"), 1);
    glUniform1f(glGetUniformLocation(litProgram_, "uEdge"), static_cast<float>(batch.edge));
    glEnable(GL_CULL_FACE); // closed opaque cubes: their back faces never show
    glCullFace(GL_BACK);
    glBindVertexArray(b.vao);
    // One draw of the cube mesh's first 36 indices per near instance; the near cubes sit first in
    // the buffer.
    glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr, GLsizei(b.nearCount));
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    stats_.batchCubes += b.nearCount;
}

// Draws every copy of one mesh in a single instanced call. Each MeshInstance holds four vec3
// (three axes and then the origin, at locations 5 to 8) and front and back colours (9 and 10).
// Copies are re-sorted and re-uploaded every frame.
void Renderer::DrawMeshBatch(const MeshBatch& batch, const Mat4& model)
{
    if (!batch.data || batch.data->indices.empty() || batch.instances.empty())
        return;
    const GpuMesh& mesh = MeshFor(batch.data);
    GpuMeshBatch& b = meshBatches_[&batch];
    b.seen = true;
    if (!b.vao) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.instanceVbo);
    }
    // The vertex array is rebuilt only when the mesh or its GPU buffer changes, as after MeshFor
    // re-uploads a mesh at a reused address.
    if (b.mesh != batch.data.get() || b.meshVbo != mesh.vbo) {
        // The mesh's vertices and the instances' frames and colours in one array.
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(6 * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
        glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
        for (int k = 0; k < 4; ++k) {
            glEnableVertexAttribArray(5 + k);
            glVertexAttribPointer(5 + k, 3, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<void*>(offsetof(MeshInstance, frame) + 3 * k * sizeof(float)));
            glVertexAttribDivisor(5 + k, 1);
        }
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(offsetof(MeshInstance, front)));
        glVertexAttribDivisor(9, 1);
        glEnableVertexAttribArray(10);
        glVertexAttribPointer(10, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(offsetof(MeshInstance, back)));
        glVertexAttribDivisor(10, 1);
        glBindVertexArray(0);
        b.mesh = batch.data.get();
        b.meshVbo = mesh.vbo;
    }
    // Near to far each frame (the camera moves too), in depth buckets of the
    // copies' origins, so that what lies behind fails the depth test before
    // it is shaded.
    const std::size_t n = batch.instances.size();
    const Mat4 vm = view_ * model;
    const float r0 = float(-vm.at(2, 0)), r1 = float(-vm.at(2, 1)), r2 = float(-vm.at(2, 2)), r3 = float(-vm.at(2, 3));
    // The depth scratch is shared with UploadByDetail; it holds nothing between calls.
    detailDepth_.resize(n);
    float lo = 0, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float* o = batch.instances[i].frame + 9;
        const float depth = r0 * o[0] + r1 * o[1] + r2 * o[2] + r3;
        detailDepth_[i] = depth;
        lo = i ? std::min(lo, depth) : depth;
        hi = i ? std::max(hi, depth) : depth;
    }
    constexpr int Buckets = 256;
    const float perBucket = hi > lo ? (Buckets - 1) / (hi - lo) : 0;
    const auto key = [&](float depth) {
        // Not a number (a copy at no finite place) goes last.
        const float k = (depth - lo) * perBucket;
        // Rounding just past 255, or an infinite depth beyond the range, lands in the last bucket
        // too.
        return k >= 0 && k <= Buckets - 1 ? static_cast<int>(k) : Buckets - 1;
    };
    // Only one group this time, so 257 entries suffice.
    std::array<std::size_t, Buckets + 1> start{};
    for (std::size_t i = 0; i < n; ++i)
        ++start[static_cast<std::size_t>(key(detailDepth_[i])) + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    meshScratch_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        meshScratch_[start[static_cast<std::size_t>(key(detailDepth_[i]))]++] = batch.instances[i];
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
    // Grows to half again what is needed, at least 16: 100 copies reserve 150. It never shrinks.
    if (n > b.capacity) {
        b.capacity = std::max<std::size_t>(n + n / 2, 16);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.capacity * sizeof(MeshInstance)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n * sizeof(MeshInstance)), meshScratch_.data());
    b.count = n;
    SetMaterial(batch.material);
    const auto mf = model.ToFloats();
    glUniformMatrix4fv(glGetUniformLocation(litProgram_, "uModel"), 1, GL_FALSE, mf.data());
    const auto nm = NormalMatrix(model);
    glUniformMatrix3fv(glGetUniformLocation(litProgram_, "uNormalMat"), 1, GL_FALSE, nm.data());
    glUniform1i(glGetUniformLocation(litProgram_, "uInstanced"), 0);
    glUniform1i(glGetUniformLocation(litProgram_, "uMeshInstanced"), 1);
    glBindVertexArray(b.vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
    glBindVertexArray(0);
    // Reset so that the next plain mesh does not read instance frames.
    glUniform1i(glGetUniformLocation(litProgram_, "uMeshInstanced"), 0);
    stats_.meshInstances += b.count;
}

// Gives the unit mesh for a shape node and writes the scale that sizes it to shapeScale. Spheres
// and disks are generated once per (slices, stacks) or (slices, loops) pair and shared by every
// node with that pair. Kinds without a shape return null and leave shapeScale as it was.
std::shared_ptr<const MeshData> Renderer::ShapeFor(const Node& node, Mat4& shapeScale)
{
    switch (node.Kind()) {
    case NodeKind::Cube: {
        const auto& c = static_cast<const Cube&>(node);
        shapeScale = Mat4::Scaling({c.width, c.height, c.depth});
        return UnitCube();
    }
    case NodeKind::Sphere: {
        const auto& s = static_cast<const Sphere&>(node);
        auto& mesh = spheres_[{s.slices, s.stacks}];
        if (!mesh)
            mesh = MakeSphere(s.slices, s.stacks);
        shapeScale = Mat4::Scaling({s.radius, s.radius, s.radius});
        return mesh;
    }
    case NodeKind::Disk: {
        const auto& d = static_cast<const Disk&>(node);
        auto& mesh = disks_[{d.slices, d.loops}];
        if (!mesh)
            mesh = MakeDisk(d.slices, d.loops);
        // A disk lies flat, so z is not scaled; the inner radius plays no part here.
        shapeScale = Mat4::Scaling({d.outerRadius, d.outerRadius, 1});
        return mesh;
    }
    case NodeKind::Mesh: shapeScale = node.ShapeMatrix(); return static_cast<const Mesh&>(node).data;
    default: return nullptr;
    }
}

// An invisible node hides its whole subtree, since the return comes before the children. Batches
// draw at once; sprites and non-opaque shapes are only queued with their depth; dummies add line
// vertices; other shapes draw as opaque meshes. Children always get this node's model matrix as
// parent.
void Renderer::DrawNode(const Node& node, const Mat4& parent, const Camera& camera, const Mat4& view)
{
    if (!node.visible)
        return;
    const Mat4 model = parent * node.LocalMatrix();
    switch (node.Kind()) {
    case NodeKind::CubeBatch: DrawBatch(static_cast<const CubeBatch&>(node), model); break;
    case NodeKind::MeshBatch: DrawMeshBatch(static_cast<const MeshBatch&>(node), model); break;
    case NodeKind::Sprite: {
        // Negated eye-space z, so larger means farther; Render sorts on it.
        const double depth = -view.TransformPoint(model.TransformPoint({0, 0, 0})).z;
        blended_.push_back({&node, model, depth});
        break;
    }
    case NodeKind::Dummy: {
        // A plain Node is of the dummy kind too, without a cube or axes.
        const auto* dummy = dynamic_cast<const Dummy*>(&node);
        if (!dummy)
            break;
        const auto& d = *dummy;
        const auto line = [&](const Vec3& a, const Vec3& b, const Rgba& c) {
            for (const Vec3& p : {a, b}) {
                const Vec3 w = model.TransformPoint(p);
                // Seven floats per vertex in world space, position then colour, matching
                // DrawLines' layout.
                lines_.insert(lines_.end(), {float(w.x), float(w.y), float(w.z), c.r, c.g, c.b, c.a});
            }
        };
        if (d.showAxes) {
            // Axes run twice the cube's size, but never less than 2.
            const double l = std::max(d.cubeSize, 1.0) * 2;
            line({0, 0, 0}, {l, 0, 0}, {1, 0, 0, 1});
            line({0, 0, 0}, {0, l, 0}, {0, 0.7f, 0, 1});
            line({0, 0, 0}, {0, 0, l}, {0, 0, 1, 1});
        }
        if (d.showCube) {
            const double h = d.cubeSize / 2;
            const Rgba c{0.2f, 0.2f, 0.2f, 1};
            // Each of the 12 edges runs along axis a from −h to h at one of four sign pairs on the
            // other two axes: 3 × 2 × 2 = 12.
            for (int a = 0; a < 3; ++a)
                for (int s1 : {-1, 1})
                    for (int s2 : {-1, 1}) {
                        Vec3 p{}, q{};
                        double* pa = &p.x;
                        double* qa = &q.x;
                        pa[a] = -h;
                        qa[a] = h;
                        pa[(a + 1) % 3] = qa[(a + 1) % 3] = s1 * h;
                        pa[(a + 2) % 3] = qa[(a + 2) % 3] = s2 * h;
                        line(p, q, c);
                    }
        }
        break;
    }
    default: {
        Mat4 shapeScale;
        const auto shape = ShapeFor(node, shapeScale);
        if (shape) {
            if (node.material.blending != Blending::Opaque) {
                const double depth = -view.TransformPoint(model.TransformPoint({0, 0, 0})).z;
                blended_.push_back({&node, model, depth});
            } else {
                // Set only around this draw, so every other mesh keeps a uv scale of 1.
                uvScale_ = node.Kind() == NodeKind::Disk ? float(static_cast<const Disk&>(node).textureRepeat) : 1.0f;
                DrawMesh(shape, model * shapeScale, node.material);
                uvScale_ = 1.0f;
            }
        }
        break;
    }
    }
    for (const auto& child : node.Children())
        DrawNode(*child, model, camera, view);
}

// Rebuilds the dome's triangles on every call in a frame whose z axis is the zenith; elevations go
// through Radians, and azimuth runs 0..1 around.
void Renderer::DrawSky(const SkyDome& sky, const Mat4& view, const Mat4& projection, double nearPlane, double farPlane)
{
    // A sphere of coloured bands around the eye, drawn behind everything.
    std::vector<float> v;
    const int slices = 24;
    const Vec3 z = Normalized(sky.zenith);
    // Crossing with x, or with y when the zenith lies nearly along x, keeps the cross product from
    // vanishing.
    const Vec3 x = Normalized(Cross(std::abs(z.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0}, z));
    const Vec3 y = Cross(z, x);
    auto point = [&](double elevation, double azimuth) {
        const double e = Radians(elevation), a = 2 * Pi * azimuth;
        return x * (std::cos(e) * std::cos(a)) + y * (std::cos(e) * std::sin(a)) + z * std::sin(e);
    };
    auto push = [&](const Vec3& p, const Rgba& c) {
        v.insert(v.end(), {float(p.x), float(p.y), float(p.z), c.r, c.g, c.b, 1.0f});
    };
    auto mix = [](const Rgba& a, const Rgba& b, double t) {
        return Rgba{float(a.r + (b.r - a.r) * t), float(a.g + (b.g - a.g) * t), float(a.b + (b.b - a.b) * t), 1};
    };
    for (const SkyBand& band : sky.bands) {
        // At least one stack per band, so zero or negative counts still draw it.
        const int stacks = std::max(1, band.stacks);
        for (int s = 0; s < stacks; ++s) {
            const double t0 = double(s) / stacks, t1 = double(s + 1) / stacks;
            const double e0 = band.startAngle + (band.stopAngle - band.startAngle) * t0;
            const double e1 = band.startAngle + (band.stopAngle - band.startAngle) * t1;
            const Rgba c0 = mix(band.startColour, band.stopColour, t0), c1 = mix(band.startColour, band.stopColour, t1);
            // Each cell is two triangles, six vertices of seven floats, coloured by its lower and
            // upper elevation.
            for (int i = 0; i < slices; ++i) {
                const double a0 = double(i) / slices, a1 = double(i + 1) / slices;
                push(point(e0, a0), c0);
                push(point(e0, a1), c0);
                push(point(e1, a1), c1);
                push(point(e0, a0), c0);
                push(point(e1, a1), c1);
                push(point(e1, a0), c1);
            }
        }
    }
    Mat4 rotationOnly = view;
    // Without the translation the dome moves with the eye and only turns with it.
    rotationOnly.at(0, 3) = rotationOnly.at(1, 3) = rotationOnly.at(2, 3) = 0;
    // A dome between the near and the far plane; depth is not tested.
    const double r = std::min(nearPlane * 4, farPlane * 0.9);
    const Mat4 mvp = projection * rotationOnly * Mat4::Scaling({r, r, r});
    // Depth is neither tested nor written, so all later geometry draws over the sky; both are
    // restored at the end.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(flatProgram_);
    const auto m = mvp.ToFloats();
    glUniformMatrix4fv(glGetUniformLocation(flatProgram_, "uMvp"), 1, GL_FALSE, m.data());
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size() / 7));
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Draws world-space line vertices, seven floats each, with the flat program; an empty list returns
// before any state changes.
void Renderer::DrawLines(const std::vector<float>& lines, const Mat4& mvp)
{
    if (lines.empty())
        return;
    glUseProgram(flatProgram_);
    const auto m = mvp.ToFloats();
    glUniformMatrix4fv(glGetUniformLocation(flatProgram_, "uMvp"), 1, GL_FALSE, m.data());
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lines.size() * sizeof(float)), lines.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glDrawArrays(GL_LINES, 0, GLsizei(lines.size() / 7));
    glBindVertexArray(0);
}

// Runs once per frame. Batches not drawn since the last call lose their GPU objects, and the
// survivors have seen cleared for the next frame. Meshes and textures go once their source object
// is gone, so generated spheres and disks, held in spheres_ and disks_, stay uploaded.
void Renderer::CollectGarbage()
{
    for (auto it = batches_.begin(); it != batches_.end();) {
        if (!it->second.seen) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteVertexArrays(1, &it->second.pointVao);
            glDeleteBuffers(1, &it->second.instanceVbo);
            it = batches_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
    for (auto it = meshBatches_.begin(); it != meshBatches_.end();) {
        if (!it->second.seen) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.instanceVbo);
            it = meshBatches_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Render(const Scene& scene, const Camera& camera, int width, int height)
{
    // Stats are reset first, so a call before Initialize reports zeros.
    stats_ = {};
    if (!initialized_)
        return;
    // A zero or negative size is taken as 1, here and in width_ and height_.
    glViewport(0, 0, std::max(width, 1), std::max(height, 1));
    glClearColor(scene.background.r, scene.background.g, scene.background.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);

    view_ = camera.ViewMatrix();
    projection_ = camera.ProjectionMatrix(width, height);
    eye_ = camera.AbsolutePosition();
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);

    // Skies first, wherever they hang in the tree.
    std::vector<const SkyDome*> skies;
    // ForEachNode wants a mutable node; the callback only reads.
    ForEachNode(const_cast<Dummy&>(scene.root), [&](Node& n) {
        if (n.Kind() == NodeKind::SkyDome && n.ShownInTree())
            skies.push_back(static_cast<const SkyDome*>(&n));
    });
    // The far plane passed on is at least twice the near one.
    for (const SkyDome* sky : skies)
        DrawSky(*sky, view_, projection_, camera.NearPlane(), std::max(camera.depthOfView, camera.NearPlane() * 2));

    glUseProgram(litProgram_);
    const auto vf = view_.ToFloats();
    const auto pf = projection_.ToFloats();
    glUniformMatrix4fv(glGetUniformLocation(litProgram_, "uView"), 1, GL_FALSE, vf.data());
    glUniformMatrix4fv(glGetUniformLocation(litProgram_, "uProj"), 1, GL_FALSE, pf.data());
    glUniform3f(glGetUniformLocation(litProgram_, "uEye"), float(eye_.x), float(eye_.y), float(eye_.z));
    glUniform1i(glGetUniformLocation(litProgram_, "uTwoSided"), scene.twoSidedLighting);
    // Without a shown light, the light sits at the eye with black ambient and white diffuse and
    // specular.
    Vec3 lightPos = eye_;
    Rgba ambient{0, 0, 0, 1}, diffuse{1, 1, 1, 1}, specular{1, 1, 1, 1};
    if (scene.light && scene.light->ShownInTree()) {
        lightPos = scene.light->AbsolutePosition();
        ambient = scene.light->ambient;
        diffuse = scene.light->diffuse;
        specular = scene.light->specular;
    }
    // Kept for DrawPoints, whose program needs the same light values.
    lightPos_ = lightPos;
    lightAmbient_ = ambient;
    lightDiffuse_ = diffuse;
    lightSpecular_ = specular;
    glUniform3f(glGetUniformLocation(litProgram_, "uLightPos"), float(lightPos.x), float(lightPos.y),
                float(lightPos.z));
    glUniform4f(glGetUniformLocation(litProgram_, "uLightAmbient"), ambient.r, ambient.g, ambient.b, 1);
    glUniform4f(glGetUniformLocation(litProgram_, "uLightDiffuse"), diffuse.r, diffuse.g, diffuse.b, 1);
    glUniform4f(glGetUniformLocation(litProgram_, "uLightSpecular"), specular.r, specular.g, specular.b, 1);

    blended_.clear();
    lines_.clear();
    if (scene.cullBackFaces)
        glEnable(GL_CULL_FACE);
    // Back-face culling, if the scene wants it, holds only until a cube batch disables it.
    DrawNode(scene.root, Mat4::Identity(), camera, view_);
    glDisable(GL_CULL_FACE);

    DrawLines(lines_, projection_ * view_);

    // Blended objects and sprites, far to near, without writing depth.
    std::sort(blended_.begin(), blended_.end(), [](const Blended& a, const Blended& b) { return a.depth > b.depth; });
    // DrawLines left the flat program in use, and the blended meshes need the lit one.
    glUseProgram(litProgram_);
    const Vec3 right = camera.ScreenRight(), up = camera.ScreenUp();
    for (const Blended& b : blended_) {
        if (b.node->Kind() == NodeKind::Sprite) {
            const auto& s = static_cast<const Sprite&>(*b.node);
            const Vec3 centre = b.model.TransformPoint({0, 0, 0});
            const Vec3 back = Cross(right, up);
            // A sprite always faces the camera: its quad spans screen right and up, scaled by its
            // size, at the node's origin, so the node's rotation does not count.
            const Mat4 model = Mat4::Frame(right * s.width, up * s.height, back, centre);
            Material m = s.material;
            m.depthWrite = false;
            // A sprite is always blended; an opaque material becomes transparent.
            if (m.blending == Blending::Opaque)
                m.blending = Blending::Transparent;
            DrawMesh(UnitQuad(), model, m);
        } else {
            Mat4 shapeScale;
            const auto shape = ShapeFor(*b.node, shapeScale);
            Material m = b.node->material;
            m.depthWrite = false;
            // Blended shapes keep their own blending but never write depth; disks draw here with a
            // uv scale of 1.
            DrawMesh(shape, b.model * shapeScale, m);
        }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(0);
    // Runs after every draw of the frame so that seen flags cover all of it.
    CollectGarbage();
}

} // namespace scene
