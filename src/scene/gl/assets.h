#pragma once

// Loading what scenes show from files: 3DS (and any other format assimp
// reads) into mesh data, BMP and JPEG pictures into textures. Neither needs
// an OpenGL context.

#include "scene/node.h"

#include <memory>
#include <string>

namespace scene {

// Every mesh of the file as one, in the file's coordinates (node transforms
// applied), triangulated; normals made where the file has none. Nothing, with
// a message in `error`, when the file is missing or unreadable.
std::shared_ptr<MeshData> LoadMesh(const std::string& path, std::string* error = nullptr);

// A picture as RGBA texels; nothing, with a message, when it cannot be read.
std::shared_ptr<Picture> LoadPicture(const std::string& path, std::string* error = nullptr);

} // namespace scene
