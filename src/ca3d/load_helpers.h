#pragma once

// Small pieces the universe loaders share.

#include "ca3d/load_result.h"
#include "ca3d/universe.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>

namespace ca3d::load {

inline std::string LowerExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

inline std::string NameWithoutFolder(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

inline bool InUniverse(const Universe3D& u, int64_t i, int64_t j, int64_t k)
{
    const int64_t S = u.EdgeLength();
    return !u.Cells().empty() && i >= 0 && j >= 0 && k >= 0 && i < S && j < S && k < S;
}

// Selects a size item: MaxIndex to `maxIndex`, keeping the overlapping cells.
inline void SelectSize(Universe3D& u, int maxIndex, LoadResult& result)
{
    u.SetMaxIndex(maxIndex);
    result.SizeChanged = true;
}

// A file that cannot be opened: the result says why and starts no run.
inline LoadResult Unreadable(platform::ReadProblem problem)
{
    LoadResult result;
    result.Problem = problem;
    result.Error = UnreadableFileText(problem);
    return result;
}

} // namespace ca3d::load
