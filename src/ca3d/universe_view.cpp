#include "ca3d/universe_view.h"

#include <algorithm>
#include <cmath>

namespace ca3d {

namespace {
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
    const double scale = PanScale * mainCam->DistanceToTarget() / mainCam->focalLength;
    cube1->position += mainCam->ScreenPlaneVector(0, -60) * scale;
    mainCam->Orbit(0, 20);
}

void UniverseScene::CameraChanged(int edge)
{
    light1->position = mainCam->AbsolutePosition() * 20;
    const double diagonal = std::sqrt(3.0) * std::max(edge, 1);
    mainCam->depthOfView = std::max(500.0, mainCam->DistanceToTarget() + 2 * diagonal + scene::Length(cube1->position));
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
