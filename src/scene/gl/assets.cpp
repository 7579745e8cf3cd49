/*
 * Loads a mesh file through Assimp into one MeshData and a picture file through Qt into RGBA
 * bytes. AddNode walks the node tree, bakes each node's accumulated transform into its vertices
 * and normals, and appends triangle indices offset past earlier vertices. Both loaders return null
 * on failure and write a message only when error is non-null.
 */
#include "scene/gl/assets.h"

#include <QImage>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstring>
#include <filesystem>

namespace scene {

namespace {

void AddNode(const aiScene& s, const aiNode& node, const aiMatrix4x4& parent, MeshData& out)
{
    // transform accumulates every ancestor's transform, so vertices end up in the root's frame.
    const aiMatrix4x4 transform = parent * node.mTransformation;
    aiMatrix3x3 normalTransform(transform);
    // Normals use the inverse transpose of the 3x3 part, so they stay perpendicular under
    // non-uniform scale.
    normalTransform.Inverse().Transpose();
    for (unsigned m = 0; m < node.mNumMeshes; ++m) {
        const aiMesh& mesh = *s.mMeshes[node.mMeshes[m]];
        // Face indices are local to the mesh. After 8 earlier vertices, index 0 becomes 8.
        const auto base = static_cast<uint32_t>(out.VertexCount());
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const aiVector3D p = transform * mesh.mVertices[v];
            out.positions.insert(out.positions.end(), {p.x, p.y, p.z});
            aiVector3D n = mesh.HasNormals() ? normalTransform * mesh.mNormals[v] : aiVector3D(0, 0, 1);
            // The transform may scale, so the normal is made unit length again.
            n.Normalize();
            out.normals.insert(out.normals.end(), {n.x, n.y, n.z});
            const aiVector3D uv = mesh.HasTextureCoords(0) ? mesh.mTextureCoords[0][v] : aiVector3D(0, 0, 0);
            // v is flipped to count from the top, matching LoadPicture, whose first row is the
            // image's top scanline.
            out.uvs.insert(out.uvs.end(), {uv.x, 1 - uv.y});
        }
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            // Faces that are not triangles, such as points or lines, are skipped.
            if (face.mNumIndices != 3)
                continue;
            out.indices.insert(out.indices.end(),
                               {base + face.mIndices[0], base + face.mIndices[1], base + face.mIndices[2]});
        }
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c)
        AddNode(s, *node.mChildren[c], transform, out);
}

} // namespace

std::shared_ptr<MeshData> LoadMesh(const std::string& path, std::string* error)
{
    std::error_code ec;
    // The error_code overload reports a failure instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error)
            *error = "Cannot find " + path;
        return nullptr;
    }
    Assimp::Importer importer;
    const aiScene* s = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_GenNormals |
                                                   aiProcess_JoinIdenticalVertices | aiProcess_SortByPType);
    // A scene flagged incomplete is rejected like a failed read.
    if (!s || !s->mRootNode || (s->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        if (error)
            *error = "Cannot read " + path + ": " + importer.GetErrorString();
        return nullptr;
    }
    auto mesh = std::make_shared<MeshData>();
    AddNode(*s, *s->mRootNode, aiMatrix4x4(), *mesh);
    // A file with only points or lines yields no indices and counts as a failure.
    if (mesh->indices.empty()) {
        if (error)
            *error = path + " holds no triangles";
        return nullptr;
    }
    mesh->ComputeBounds();
    return mesh;
}

std::shared_ptr<Picture> LoadPicture(const std::string& path, std::string* error)
{
    QImage image(QString::fromStdString(path));
    if (image.isNull()) {
        if (error)
            *error = "Cannot read the picture " + path;
        return nullptr;
    }
    // After conversion each pixel is four bytes in R, G, B, A order.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    auto picture = std::make_shared<Picture>();
    picture->width = image.width();
    picture->height = image.height();
    picture->rgba.resize(std::size_t(image.width()) * std::size_t(image.height()) * 4);
    // Rows are copied one at a time, width * 4 bytes each, into a tightly packed buffer.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture->rgba.data() + std::size_t(y) * std::size_t(image.width()) * 4, image.constScanLine(y),
                    std::size_t(image.width()) * 4);
    return picture;
}

} // namespace scene
