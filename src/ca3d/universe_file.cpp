/*
 * Chooses one loader for a universe file and returns its result: cube kinds by extension first,
 * then ".lif", then any text-pattern format, then grid kinds, so the first list that claims an
 * extension wins.
 */
#include "ca3d/universe_file.h"

#include "ca3d/load_helpers.h"
#include "ca3d/text_pattern_loader.h"

namespace ca3d {

LoadResult LoadUniverseFile(Universe3D& universe, const std::string& path, LifPattern& pattern,
                            platform::DataErrorSink& errors)
{
    const std::string ext = load::LowerExtension(path);
    for (const CubeKind& kind : CubeKinds)
        if (ext == kind.Extension)
            return LoadCubeFile(universe, path, kind);
    if (ext == ".lif")
        return LoadLifFile(universe, path, pattern, errors);
    // Asked of the whole path, not of the lower-cased extension.
    if (ca2d::TextPatternFormatOf(path))
        return LoadTextPatternFile(universe, path, pattern);
    for (const GridKind& kind : GridKinds)
        if (ext == kind.Extension)
            return LoadGridFile(universe, path, kind);
    LoadResult result;
    result.Error = FatalFileError;
    return result;
}

} // namespace ca3d
