/*
 * Builds and moves the scene the universe is drawn in. The constructor hangs the target cube and
 * the camera under the axes dummy, and puts the light and the cube batch at the root. ResetView,
 * ShowView, FrameWholeUniverse and FitView place the target and the camera. The last two end in
 * CameraChanged, which moves the light after the camera and pushes the far plane past the
 * universe. Fill hands the cells to show to the batch.
 */
#include "ca3d/universe_view.h"

#include <algorithm>
#include <cmath>

namespace ca3d {

namespace {
// The same pan per pixel as ViewerCamera::PanScale, so ShowView's shift equals a PanXY drag of 60
// pixels upwards.
constexpr double PanScale = 0.12;
}

UniverseScene::UniverseScene()
{
    scene.background = scene::FromBytes(192, 192, 192); // silver
    scene.twoSidedLighting = true;
    dummyCube = &scene.root.Add<scene::Dummy>();
    dummyCube->name = "DummyCube";
    dummyCube->cubeSize = 1;
    dummyCube->showAxes = true;
    cube1 = &dummyCube->Add<scene::Cube>();
    cube1->name = "Cube1";
    cube1->visible = false;
    mainCam = &dummyCube->Add<scene::Camera>();
    mainCam->name = "MainCam";
    mainCam->target = cube1;
    mainCam->depthOfView = 500;
    mainCam->focalLength = 50;
    mainCam->position = {10, 10, 10};
    mainCam->SetOrientation({0, 1, 0}, {0, 0, 1});
    light1 = &scene.root.Add<scene::Light>();
    light1->name = "Light1";
    light1->ambient = {0.25f, 0.25f, 0.25f, 1};
    scene.light = light1;
    cubes = &scene.root.Add<scene::CubeBatch>();
    cubes->name = "Cubes";
    // A cube shows its colour lit from the light's side and darker away from it.
    cubes->material.front.emission = {0.35f, 0.35f, 0.35f, 1};
    cubes->material.front.ambient = {0.3f, 0.3f, 0.3f, 1};
    cubes->material.front.diffuse = {0.75f, 0.75f, 0.75f, 1};
    cubes->material.back = cubes->material.front;
    cubes->pointSpritePixels = PointSpritePixels;
}

double UniverseScene::ResetView()
{
    cube1->position = {0, 0, 0};
    mainCam->position = scene::Normalized(scene::Vec3{1, 1, 1}) * 100;
    mainCam->focalLength = 50;
    mainCam->SetOrientation({0, 1, 0}, {0, 0, 1});
    mainCam->AimAtTarget();
    return mainCam->DistanceToTarget() / mainCam->focalLength;
}

void UniverseScene::ShowView()
{
    // Just after ResetView, distance 100 over focal length 50 gives 0.12 × 2 = 0.24 per pixel.
    const double scale = PanScale * mainCam->DistanceToTarget() / mainCam->focalLength;
    cube1->position += mainCam->ScreenPlaneVector(0, -60) * scale;
    mainCam->Orbit(0, 20);
}

void UniverseScene::CameraChanged(int edge)
{
    scene::Vec3 from = mainCam->AbsolutePosition();
    if (sideLight) {
        // Turned 60 degrees about the target and raised: the three faces a
        // cube shows get three different shades.
        const scene::Vec3 target = mainCam->TargetPosition();
        const scene::Vec3 up = mainCam->ScreenUp();
        const scene::Vec3 turned = scene::RotateAround(from - target, up, 60);
        from = target + turned + up * (scene::Length(turned) * 0.7);
    }
    light1->position = from * 20;
    // At least one cell, so an empty universe still gets a diagonal; edge 100 with the camera 200
    // from a target at the origin gives a far plane of 200 + 2 × 173.2 = 546.4.
    const double diagonal = std::sqrt(3.0) * std::max(edge, 1);
    mainCam->depthOfView = std::max(500.0, mainCam->DistanceToTarget() + 2 * diagonal + scene::Length(cube1->position));
}

void UniverseScene::FrameWholeUniverse(int edge)
{
    // ResetView first restores focal length 50 and the orientation, so the result does not depend
    // on the earlier view.
    ResetView();
    // The middle of cells 0 .. edge-1: edge 10 gives 4.5, and the camera then stands 2 × 10 + 10 =
    // 30 away along the diagonal.
    const double middle = (edge - 1) / 2.0;
    cube1->position = {middle, middle, middle};
    mainCam->position = cube1->position + scene::Normalized(scene::Vec3{1, 1, 1}) * (2.0 * edge + 10);
    mainCam->AimAtTarget();
    mainCam->Orbit(0, 20);
    CameraChanged(edge);
}

double UniverseScene::FitView(const SliceBounds& box, int width, int height, int edge)
{
    // The sphere around the box, seen whole through the narrower angle of view.
    const scene::Vec3 lo{box.Min[2] - 0.5, box.Min[1] - 0.5, box.Min[0] - 0.5};
    const scene::Vec3 hi{box.Max[2] + 0.5, box.Max[1] + 0.5, box.Max[0] + 0.5};
    const scene::Vec3 centre = (lo + hi) * 0.5;
    const double radius = std::max(scene::Length(hi - lo) * 0.5, 0.5);
    // First the sphere around the box, seen whole through the angle of view
    // of the picture's shorter side: safe from any direction.
    const double half = scene::Radians(scene::FieldOfView(mainCam->focalLength)) / 2;
    // With a half angle of 30 degrees, a radius of 10 gives 10 / 0.5 × 1.02 = 20.4.
    const double safe = radius / std::sin(half) * 1.02;
    const scene::Vec3 back = scene::Normalized(mainCam->AbsolutePosition() - mainCam->TargetPosition());
    // A camera sitting on its target has no direction to keep, so the diagonal is used instead.
    const scene::Vec3 away = scene::Length(back) > 0 ? back : scene::Normalized(scene::Vec3{1, 1, 1});
    const auto place = [&](double distance) {
        cube1->position = centre;
        mainCam->position = centre + away * distance;
        mainCam->AimAtTarget();
        CameraChanged(edge);
    };
    // How far out the box's corners reach on the picture (1: its edge).
    const auto reach = [&] {
        const scene::Mat4 vp = mainCam->ProjectionMatrix(width, height) * mainCam->ViewMatrix();
        double widest = 0;
        for (int c = 0; c < 8; ++c) {
            const auto clip = vp.TransformHomogeneous({c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z});
            // A corner at or behind the near plane counts as overflowing, so the camera backs off.
            if (clip[3] <= mainCam->NearPlane())
                return 2.0;
            widest = std::max({widest, std::abs(clip[0] / clip[3]), std::abs(clip[1] / clip[3])});
        }
        return widest;
    };
    // Then closer, until the box itself (not its sphere) nearly fills the picture.
    double distance = safe;
    place(distance);
    if (width > 0 && height > 0) {
        double best = safe;
        for (int round = 0; round < 12; ++round) {
            const double widest = reach();
            if (widest <= 0.97)
                best = std::min(best, distance);
            if (widest <= 0.97 && widest >= 0.9)
                break;
            // Too wide: 4 % farther; too small: nearer in proportion, e.g. a reach of 0.47 gives
            // 0.5, never less than half the distance.
            distance *= widest > 0.97 ? 1.04 : std::max(widest / 0.94, 0.5);
            place(distance);
        }
        // The nearest distance that kept the box within 0.97, or the safe distance if none did.
        distance = best;
        place(distance);
    }
    return distance / mainCam->focalLength;
}

void UniverseScene::Fill(const std::vector<VisibleCell>& cells, double cellSize)
{
    auto& out = cubes->instances;
    out.resize(cells.size());
    for (std::size_t n = 0; n < cells.size(); ++n)
        out[n] = {cells[n].X, cells[n].Y, cells[n].Z, cells[n].Colour};
    cubes->edge = cellSize;
    cubes->Changed();
}

} // namespace ca3d
