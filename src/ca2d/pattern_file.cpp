#include "ca2d/pattern_file.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace ca2d {

std::optional<GridShape> ShapeForExtension(std::string extension)
{
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "llf")
        return LargeShape;
    if (extension == "lmf")
        return MediumShape;
    if (extension == "lrf")
        return SmallShape;
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadPatternFile(const std::string& path, int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<uint8_t> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    in.read(reinterpret_cast<char*>(cells.data()), static_cast<std::streamsize>(cells.size()));
    if (static_cast<std::size_t>(in.gcount()) != cells.size())
        return std::nullopt;
    return cells;
}

bool WritePatternFile(const std::string& path, const std::vector<uint8_t>& cells, std::string* error)
{
    return platform::writeFileAtomic(path, std::span<const uint8_t>(cells), error);
}

void PlacePattern(const std::vector<uint8_t>& small, std::vector<uint8_t>& large,
                  const Placement& placement)
{
    const GridShape from = placement.from;
    const GridShape into = placement.into;
    large.assign(static_cast<std::size_t>(into.cells()), 0);
    for (int x = 0; x < from.width; ++x) {
        const int tx = x + placement.dx;
        if (tx < 0 || tx >= into.width)
            continue;
        for (int y = 0; y < from.height; ++y) {
            const int ty = y + placement.dy;
            const std::size_t source = static_cast<std::size_t>(x) * from.height + y;
            if (ty < 0 || ty >= into.height || source >= small.size())
                continue;
            large[static_cast<std::size_t>(tx) * into.height + ty] = small[source];
        }
    }
}

} // namespace ca2d
