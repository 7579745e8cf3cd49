#pragma once

// The flock list that the frenzy window edits and both flock windows fly: bird
// file names (normally without folder) in list order, and whether a list is
// present (`ready`). One instance lives in the application context
// (app::AppContext::flocks).
//
// `ready` is set when the list is added to, loaded or saved; cleared when it is
// cleared or emptied, when the 3-D flock window is created or returns to its
// default flock, and by a flock window while it loads the list (set again once
// the load is done).

#include <string>
#include <vector>

namespace flock3d {

struct FlockList {
    std::vector<std::string> birdFiles;
    bool ready = false;
};

} // namespace flock3d
