#pragma once

// Pictures of a flight for vyre-cli flock3d --film: the Birds 3D window's
// scene (flock3d::FlightScene: its sky, feeder, camera and light, the bird and
// hunter models of the program folder) drawn off-screen through the scene
// layer. Drawing needs a display connection (xvfb-run serves).

#include "film/film_writer.h"
#include "flock3d/bird_file.h"
#include "flock3d/flight.h"

#include <memory>
#include <string>
#include <vector>

namespace cli {

class FlightPictures {
public:
    // The window's viewer is this many pixels a side as designed; its flying
    // box (44 a side, the command's default) is that side over ten.
    static constexpr int ViewerSide = 443;

    // Pictures of width x height pixels; models, the hunter's texture and
    // bird bodies are read from `programDir` as the window reads them.
    FlightPictures(std::string programDir, int width, int height);
    ~FlightPictures();
    FlightPictures(const FlightPictures&) = delete;
    FlightPictures& operator=(const FlightPictures&) = delete;

    // Starts OpenGL; throws UsageError when no display or context can be had.
    // Returns what the film will lack (a missing bird model), one line each.
    std::vector<std::string> Start(const flock3d::HunterFile& hunter);

    // The scene as "Fly birdy fly" leaves it: every flock, the obstacles and
    // the hunter at their places.
    void Begin(const flock3d::Flight& flight);
    // Attack was pressed: the hunter shows while it hunts.
    void Attacked(const flock3d::Flight& flight);
    // One frame's changes, as the window mirrors them.
    void Follow(const flock3d::Flight& flight, const flock3d::FrameReport& report);

    // The picture of the scene as it is; valid until the next call.
    film::Frame Draw();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace cli
