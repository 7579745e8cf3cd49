/*
 * Mirrors a Flight into a scene. The constructor builds the sky, the feeder, the camera and its
 * light once; the other calls copy the hunter, the obstacles and each flock's birds into nodes.
 * Each flock is a FlockDrawing: a list of Drawn positions plus one or more MeshBatch nodes, where
 * batch k draws the birds from firsts[k] up to the next batch's first. Per frame, Sync calls
 * Track, which resyncs grown flocks, copies positions, places the hunter, handles catches for the
 * follower and aims the camera; UploadBirds then writes the instance matrices.
 */
#include "flock3d/flight_scene.h"

#include <algorithm>
#include <cmath>

namespace flock3d {

namespace {

scene::Rgba Rgb(double r, double g, double b) { return {float(r), float(g), float(b), 1.0f}; }

} // namespace

scene::MaterialSide BirdSide(uint32_t colour)
{
    // The colour holds red in the low byte, then green, then blue, so 0x0000FF is pure red.
    const double r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    const float a = 0.55f;
    scene::MaterialSide side;
    side.ambient = {float(r / 255 / 5), float(g / 255 / 5), float(b / 255 / 5), a};
    side.diffuse = {float(r / 255), float(g / 255), float(b / 255), a};
    const double sum = r + g + b;
    // The specular channel is (r+g+b+channel)/765. For pure red (255, 0, 0) that gives 0.667,
    // 0.333, 0.333, so every colour keeps some white highlight.
    side.specular = {float((sum + r) / 765), float((sum + g) / 765), float((sum + b) / 765), a};
    side.shininess = 76;
    return side;
}

FlightScene::FlightScene(scene::Scene& scene) : scene_(scene)
{
    scene_.background = Rgb(0.22, 0.69, 0.87);
    scene_.twoSidedLighting = true;
    scene_.cullBackFaces = false;
    auto& sky = scene_.root.Add<scene::SkyDome>();
    sky.name = "GLSkyDome1";
    sky.zenith = {0, 1, 0};
    sky.bands = {
        {15, 90, Rgb(0, 1, 1), Rgb(0.22, 0.69, 0.87), 4},
        {0, 15, Rgb(1, 1, 1), Rgb(0, 1, 1), 2},
        {-15, 0, Rgb(0, 1, 1), Rgb(1, 1, 1), 2},
        {-90, -15, Rgb(0.196, 0.196, 0.8), Rgb(0, 1, 1), 4},
    };
    // The centre dummy is made before the camera because the camera targets it and falls back to
    // it whenever no bird is followed.
    centre_ = &scene_.root.Add<scene::Dummy>();
    centre_->name = "GLDummyCube1";
    centre_->cubeSize = 4;
    centre_->showCube = true;
    auto& feeder = centre_->Add<scene::Cube>();
    feeder.name = "Feeder";
    feeder.width = feeder.height = feeder.depth = 3;
    feeder.material.SetColour(Rgb(0.62, 0.62, 0.37));
    camera_ = &scene_.root.Add<scene::Camera>();
    camera_->name = "GLCamera1";
    camera_->depthOfView = 600;
    camera_->focalLength = 50;
    camera_->target = centre_;
    camera_->position = {-11, 0, 0};
    camera_->AimAtTarget();
    // The light is a child of the camera, so it moves with the view.
    auto& light = camera_->Add<scene::Light>();
    light.name = "GLLightSource1";
    light.constantAttenuation = 1;
    scene_.light = &light;
    followed_ = &scene_.root.Add<scene::Dummy>();
    followed_->name = "FollowedBird";

    // The frame a mesh node gives a bird file (nose +Y, top +Z) when its
    // direction is (0, 1, 0) and its up (0, 0, 1).
    scene::Mesh shape;
    // The mesh is made only to read its model frame; Frame multiplies every bird's matrix by
    // modelFrame_, so bird files with nose +Y and top +Z face the way their frame says.
    shape.FaceModel({0, 1, 0}, {0, 0, 1});
    modelFrame_ = shape.ShapeMatrix();
}

// ------------------------------------------------------------------ hunter

void FlightScene::MakeHunter(std::shared_ptr<const scene::MeshData> model, const HunterFile& settings,
                             std::shared_ptr<const scene::Picture> texture)
{
    // Only one hunter is ever made. Without a model, hunter_ stays null and every hunter call does
    // nothing.
    if (hunter_ || !model)
        return;
    hunter_ = &scene_.root.Add<scene::Mesh>();
    hunter_->name = "GLHunterBody";
    hunter_->data = std::move(model);
    hunter_->FaceModel({0, 1, 0}, {0, 0, 1});
    hunter_->SetOrientation({0, 1, 0}, {0, 0, 1});
    // A Size of 10 draws the hunter at scale 1.
    const double s = settings.Size / 10.0;
    hunter_->scale = {s, s, s};
    if (texture)
        hunter_->material.texture = std::move(texture);
    else
        hunter_->material.front = BirdSide(settings.WingColor);
}

void FlightScene::SetHunterShown(bool shown)
{
    if (hunter_)
        hunter_->visible = shown;
}

void FlightScene::PlaceHunter(const Flight& flight)
{
    if (!hunter_)
        return;
    const Hunter& h = flight.TheHunter;
    hunter_->position = {h.X, h.Y, h.Z};
}

// --------------------------------------------------------------- obstacles

void FlightScene::MakeObstacles(const Flight& flight)
{
    // The loop below fills every slot, so a set first slot means all eight spheres exist. They
    // start at the flight's positions; visibility waits for PlaceObstacles.
    if (obstacles_[0])
        return;
    for (std::size_t k = 0; k < obstacles_.size(); ++k) {
        auto& sphere = scene_.root.Add<scene::Sphere>();
        sphere.name = "LittleRed";
        sphere.radius = 1;
        scene::MaterialSide red;
        red.diffuse = {0.614f, 0.041f, 0.041f, 0.55f};
        red.ambient = {0.12f, 0.008f, 0.008f, 0.55f};
        red.shininess = 76;
        sphere.material.front = red;
        sphere.material.back = red;
        sphere.material.blending = scene::Blending::Transparent;
        const Point3& o = flight.Obstacles[k];
        sphere.position = {o.X, o.Y, o.Z};
        obstacles_[k] = &sphere;
    }
}

void FlightScene::PlaceObstacles(const Flight& flight)
{
    for (std::size_t k = 0; k < obstacles_.size(); ++k) {
        if (!obstacles_[k])
            continue;
        const Point3& o = flight.Obstacles[k];
        obstacles_[k]->position = {o.X, o.Y, o.Z};
        obstacles_[k]->visible = flight.ObstaclesShown;
    }
}

// ------------------------------------------------------------------- birds

void FlightScene::Frame(const FlockDrawing& drawing, std::size_t i, scene::MeshInstance& instance) const
{
    const Drawn& b = drawing.birds[i];
    const scene::Vec3 direction{0, 1, 0};
    // The up vector is +Z turned around the fixed +Y direction by the Roll that MoveDrawn sets;
    // right is up × direction.
    const scene::Vec3 up = scene::Normalized(scene::RotateAround({0, 0, 1}, direction, b.Roll));
    const scene::Vec3 right = scene::Normalized(scene::Cross(up, direction));
    const double s = drawing.scale;
    const scene::Mat4 m = scene::Mat4::Frame(right * s, up * s, direction * s, {b.X, b.Y, b.Z}) * modelFrame_;
    // Only the top three rows of the four columns are kept, column by column, so the translation
    // column lands in frame[9..11].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            instance.frame[c * 3 + r] = static_cast<float>(m.at(r, c));
}

void FlightScene::Upload(FlockDrawing& drawing)
{
    // With firsts {0, 20} and 25 birds, batch 0 gets 20 instances and batch 1 gets 5.
    for (std::size_t k = 0; k < drawing.batches.size(); ++k) {
        scene::MeshBatch& batch = *drawing.batches[k];
        const std::size_t first = static_cast<std::size_t>(drawing.firsts[k]);
        const std::size_t end =
            k + 1 < drawing.batches.size() ? static_cast<std::size_t>(drawing.firsts[k + 1]) : drawing.birds.size();
        batch.instances.resize(end - first);
        for (std::size_t i = first; i < end; ++i)
            Frame(drawing, i, batch.instances[i - first]);
    }
}

void FlightScene::SyncFlock(const Flight& flight, int f)
{
    // flocks_ grows to the flight's flock count but never shrinks here; ClearBirds empties it.
    if (flocks_.size() < flight.Flocks.size())
        flocks_.resize(flight.Flocks.size());
    if (f < 0 || f >= static_cast<int>(flight.Flocks.size()) || !models_)
        return;
    const Flock& flock = flight.Flocks[f];
    FlockDrawing& drawing = flocks_[f];
    const std::size_t count = flock.Birds.size();
    if (drawing.birds.size() < count) {
        const auto model = models_(flock.Params.BodyFile);
        // When the model cannot be had, no birds are added, and a later call tries again.
        if (!model)
            return;
        // New birds join the last batch when it already uses this model; only a changed BodyFile
        // starts a new batch at the current bird count.
        if (drawing.batches.empty() || drawing.batches.back()->data != model) {
            auto& batch = scene_.root.Add<scene::MeshBatch>();
            batch.name = "Flock" + std::to_string(f);
            batch.data = model;
            drawing.batches.push_back(&batch);
            drawing.firsts.push_back(static_cast<int>(drawing.birds.size()));
        }
        while (drawing.birds.size() < count) {
            const Bird& bird = flock.Birds[drawing.birds.size()];
            drawing.birds.push_back({bird.X, bird.Y, bird.Z, 0});
        }
    } else if (drawing.birds.size() > count) {
        // Batches whose first bird is at or past the new count are removed. With firsts {0, 20}
        // and a count of 15, batch 1 goes and batch 0 keeps 15 instances; a count of 0 removes
        // them all.
        drawing.birds.resize(count);
        while (!drawing.batches.empty() && drawing.firsts.back() >= static_cast<int>(count)) {
            scene_.root.Remove(drawing.batches.back());
            drawing.batches.pop_back();
            drawing.firsts.pop_back();
        }
    }
    // The flock's size as it is now (the size bar may have moved since).
    drawing.scale = flock.Params.Size / 10.0;
    // Upload resizes each batch's instance list to its share of the birds.
    Upload(drawing);
}

void FlightScene::ColourFlock(const Flight& flight, int f)
{
    // The flock must also have a drawing, or it has no batches to colour.
    if (f < 0 || f >= static_cast<int>(flight.Flocks.size()) || f >= static_cast<int>(flocks_.size()))
        return;
    const BirdParams& p = flight.Flocks[f].Params;
    for (scene::MeshBatch* batch : flocks_[f].batches) {
        batch->material.front = BirdSide(p.BodyColor);
        batch->material.back = BirdSide(p.WingColor);
        // Colours replace any texture; the back faces take the wing colour.
        batch->material.texture.reset();
    }
}

void FlightScene::MoveBirds(const Flight& flight)
{
    MoveDrawn(flight);
    UploadBirds();
}

void FlightScene::UploadBirds()
{
    for (FlockDrawing& drawing : flocks_)
        Upload(drawing);
}

void FlightScene::MoveDrawn(const Flight& flight)
{
    const std::size_t flocks = std::min(flocks_.size(), flight.Flocks.size());
    for (std::size_t f = 0; f < flocks; ++f) {
        FlockDrawing& drawing = flocks_[f];
        const auto& birds = flight.Flocks[f].Birds;
        // Birds not yet added by SyncFlock are skipped, so this copies the shorter of the two
        // lists.
        const std::size_t n = std::min(birds.size(), drawing.birds.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Bird& b = birds[i];
            Drawn& d = drawing.birds[i];
            // The heading changes only when director is set and the bird moved in X or Y. A step
            // of (0, 1) gives a Roll of 90; a bird at rest keeps its last Roll.
            if (director && (b.StepDx != 0 || b.StepDy != 0))
                d.Roll = std::atan2(b.StepDy, b.StepDx) * 180.0 / Pi;
            d.X = b.X;
            d.Y = b.Y;
            d.Z = b.Z;
        }
    }
}

// Batches leave the scene with their drawings; the next SyncFlock rebuilds a flock from its first
// bird.
void FlightScene::ClearBirds()
{
    for (FlockDrawing& drawing : flocks_)
        for (scene::MeshBatch* batch : drawing.batches)
            scene_.root.Remove(batch);
    flocks_.clear();
}

int FlightScene::DrawnBirds(int f) const
{
    return f >= 0 && f < static_cast<int>(flocks_.size()) ? static_cast<int>(flocks_[f].birds.size()) : 0;
}

std::vector<const scene::MeshBatch*> FlightScene::FlockBatches(int f) const
{
    std::vector<const scene::MeshBatch*> batches;
    if (f >= 0 && f < static_cast<int>(flocks_.size()))
        batches.assign(flocks_[f].batches.begin(), flocks_[f].batches.end());
    return batches;
}

// ---------------------------------------------------------------- follower

void FlightScene::FollowBird(const Flight& flight)
{
    if (!follow) {
        camera_->target = centre_;
        return;
    }
    const int f = flight.CurrentFlock;
    // Only birds that are both drawn and in the flight can be followed.
    const int count = f >= 0 && f < static_cast<int>(flight.Flocks.size())
                          ? std::min(DrawnBirds(f), static_cast<int>(flight.Flocks[f].Birds.size()))
                          : 0;
    if (count == 0) {
        camera_->target = centre_;
        return;
    }
    // An index out of range falls back to bird 0.
    if (followIndex >= count || followIndex < 0)
        followIndex = 0;
    const Drawn& d = flocks_[f].birds[followIndex];
    followed_->position = {d.X, d.Y, d.Z};
    camera_->target = followed_;
}

// The camera target is set by Track, before the instances are uploaded.
void FlightScene::Sync(const Flight& flight, const FrameReport& frame)
{
    Track(flight, frame);
    UploadBirds();
}

void FlightScene::Track(const Flight& flight, const FrameReport& frame)
{
    // Grown flocks get their new drawn birds and colours before MoveDrawn, so the new birds take
    // this frame's positions.
    for (int f : frame.GrownFlocks) {
        SyncFlock(flight, f);
        ColourFlock(flight, f); // the flock that grew, whichever it is
    }
    MoveDrawn(flight);
    PlaceHunter(flight);
    // Catches are applied in order. Each one hides the hunter, and the follow index is moved on
    // per catch; -1 stops following.
    for (const BirdRef& caught : frame.Caught) {
        SetHunterShown(false);
        if (follow) {
            const int next = FollowAfterCatch(followIndex, caught.Bird);
            if (next < 0) {
                followIndex = 0;
                follow = false;
            } else {
                followIndex = next;
            }
        }
    }
    // This runs after the positions are copied, so the camera aims at the followed bird's place in
    // this frame.
    FollowBird(flight);
}

} // namespace flock3d
