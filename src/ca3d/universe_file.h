#pragma once

// Loading any universe file: the dispatcher by extension over the cube
// files, the Life 1.05 reader and the grid placement.

#include "ca3d/cube_file.h"
#include "ca3d/grid_placement.h"
#include "ca3d/lif_reader.h"
#include "ca3d/load_result.h"

#include <string>

namespace platform {
class DataErrorSink;
} // namespace platform

namespace ca3d {

// Picks the loader by the file's extension (any case). An unknown extension
// abandons the load with the message "FATAL FILE ERROR". A ".lif" is read into
// `pattern`, and so is an RLE or plain-text pattern (".rle", ".cells"); the
// viewer applies their rules (ApplyLifRules) before it starts the run.
LoadResult LoadUniverseFile(Universe3D& universe, const std::string& path, LifPattern& pattern,
                            platform::DataErrorSink& errors);

} // namespace ca3d
