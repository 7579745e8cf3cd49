#pragma once

// The flight as the Birds 3D window shows it, free of Qt and OpenGL: the sky,
// the feeder in its wire cube, the camera with its light, every flock's birds,
// the hunter, the obstacles and the follower camera's target. The window
// builds one, calls the mirror functions where the flight changed, and draws
// `scene` with the scene layer's viewer; tests reach every rule without a
// display.
//
// A flock's birds are drawn in one instanced draw: a scene::MeshBatch holding
// the bird mesh once and a frame and colours per bird. A new body file takes
// effect for birds made afterwards, so a flock whose body changed while it
// grew holds one batch per body, in bird order.

#include "flock3d/flight.h"
#include "scene/scene.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace flock3d {

class FlightScene {
public:
    // The bird model of a body file (a file that does not load gives the
    // program's bird); none: the birds are not drawn.
    using Models = std::function<std::shared_ptr<const scene::MeshData>(const std::string& bodyFile)>;

    // Builds the sky, the feeder, the camera and its light into `scene`.
    explicit FlightScene(scene::Scene& scene);
    FlightScene(const FlightScene&) = delete;
    FlightScene& operator=(const FlightScene&) = delete;

    scene::Camera& Camera() const { return *camera_; }
    scene::Dummy& Centre() const { return *centre_; } // the wire cube round the feeder
    scene::Mesh* HunterBody() const { return hunter_; }
    const std::array<scene::Sphere*, 8>& ObstacleSpheres() const { return obstacles_; }

    void SetModels(Models models) { models_ = std::move(models); }

    // The hunter's mesh, once: `texture` when given, else its wing colour on
    // the front faces; scaled by Size / 10.
    void MakeHunter(std::shared_ptr<const scene::MeshData> model, const HunterFile& settings,
                    std::shared_ptr<const scene::Picture> texture);
    void SetHunterShown(bool shown);
    // The hunter's mesh at the hunter's place.
    void PlaceHunter(const Flight& flight);
    // Eight translucent red spheres at the obstacles, once.
    void MakeObstacles(const Flight& flight);
    // The spheres at the obstacles, shown when the flight shows obstacles.
    void PlaceObstacles(const Flight& flight);

    // --- the birds -----------------------------------------------------------
    // Flock f drawn with as many birds as it has: new birds with the flock's
    // body model at their places, scaled by Size / 10 (every bird of the
    // flock takes the size it has now); birds cut from the end vanish.
    void SyncFlock(const Flight& flight, int f);
    // Flock f's front faces from BodyColor, back faces from WingColor.
    void ColourFlock(const Flight& flight, int f);
    // Every drawn bird at its bird's place; with `director` a bird that moved
    // across x or y rolls to atan2(dy, dx).
    void MoveBirds(const Flight& flight);
    // Puts every flock's birds as they are now into the batches the viewer
    // draws (a frame and colours per bird). MoveBirds and Sync do it; Track
    // leaves it for the picture that shows the frame.
    void UploadBirds();
    // Every bird gone from the scene (a later Clear).
    void ClearBirds();
    // Birds drawn for flock f.
    int DrawnBirds(int f) const;
    // The batches of flock f, in bird order.
    std::vector<const scene::MeshBatch*> FlockBatches(int f) const;

    // --- the follower camera -------------------------------------------------
    // When `follow` is set and the current flock has drawn birds, the camera
    // looks at bird `followIndex` of it (an index past the flock becomes 0);
    // otherwise at the centre.
    void FollowBird(const Flight& flight);
    bool follow = false;
    int followIndex = 0;
    bool director = true; // birds roll to their heading

    // One frame's mirror: flocks that grew are made and coloured, every bird
    // moves, the hunter moves; each catch hides the hunter and moves the
    // followed bird on (following stops when the followed bird was 0 or 1);
    // the camera follows.
    void Sync(const Flight& flight, const FrameReport& frame);
    // Sync without UploadBirds: what a frame that is not drawn must still
    // mirror (where each bird is and how it rolls, the hunter, the catches,
    // the follower camera), so that the next picture is the one Sync gives.
    void Track(const Flight& flight, const FrameReport& frame);

private:
    struct Drawn {
        double X = 0, Y = 0, Z = 0;
        double Roll = 0; // degrees about the bird's direction
    };
    struct FlockDrawing {
        std::vector<scene::MeshBatch*> batches; // in bird order
        std::vector<int> firsts;                // the first bird of each batch
        std::vector<Drawn> birds;
        double scale = 1;
    };
    void Frame(const FlockDrawing& drawing, std::size_t i, scene::MeshInstance& instance) const;
    void Upload(FlockDrawing& drawing);
    void MoveDrawn(const Flight& flight); // the birds' places and rolls, not uploaded

    scene::Scene& scene_;
    scene::Camera* camera_ = nullptr;
    scene::Dummy* centre_ = nullptr;
    scene::Dummy* followed_ = nullptr; // placed on the followed bird
    scene::Mesh* hunter_ = nullptr;
    std::array<scene::Sphere*, 8> obstacles_{};
    std::vector<FlockDrawing> flocks_;
    Models models_;
    scene::Mat4 modelFrame_; // the bird files' nose +Y, top +Z onto the node's axes
};

// The material side of a bird from a colour (red + 256*green + 65536*blue):
// ambient a fifth, diffuse the colour, a bright specular, alpha 0.55,
// shininess 76.
scene::MaterialSide BirdSide(uint32_t colour);

} // namespace flock3d
