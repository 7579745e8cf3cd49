/*
 * Draws a flight's scene off-screen and hands each picture to the film writer as a frame. Impl
 * holds the program folder, a cache of loaded models, the scene, the FlightScene that fills it,
 * and the OffscreenGl whose renderer draws it. Start must come first: it brings up OpenGL, gives
 * FlightScene a model loader that goes through Impl::Model, and builds the hunter. Begin then
 * builds the obstacles, flocks and hunter from the flight, and Attacked and Follow mirror later
 * changes. Draw renders through the flight's camera into Impl's picture, and the returned frame
 * points at that picture's bytes.
 */
#include "cli/flock3d_film.h"

#include "cli/offscreen_gl.h"
#include "flock3d/flight_scene.h"
#include "flock3d/flock_files.h"
#include "scene/gl/assets.h"
#include "scene/scene.h"

#include <QImage>

#include <filesystem>
#include <map>

namespace cli {

namespace {

// The window's models: the program's bird, and the hunter's own body.
constexpr const char* BirdModelName = "Plumex.3ds";
constexpr const char* HunterModelName = "GlsHunter.3ds";

// The error_code overload does not throw, so a path that cannot be examined counts as absent.
// Directories and other files that are not regular also count as absent.
bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

struct FlightPictures::Impl {
    std::string dir;
    // Both sides start at the designed viewer side, and the constructor then overwrites them with
    // the sizes it is given.
    int width = FlightPictures::ViewerSide, height = FlightPictures::ViewerSide;
    // The cache is keyed by the name looked up after the fallback to the bird model. A hit returns
    // the stored pointer, which is null when the bird model itself failed to load.
    std::map<std::string, std::shared_ptr<const scene::MeshData>> models;
    QImage picture;
    scene::Scene scene;
    // The flight scene is constructed from `scene`, so `scene` must be declared above it to be
    // built first.
    flock3d::FlightScene flight{scene};
    OffscreenGl gl; // last: its context goes before the scene

    std::string Path(const std::string& name) const { return flock3d::InFolder(dir, name); }

    // A body file's model as the window finds it: the file in the program
    // folder, else the program's bird; a model that does not load is not
    // tried again.
    std::shared_ptr<const scene::MeshData> Model(const std::string& fileName)
    {
        // Example: if "Eagle.3ds" is asked for and is not in the folder, the bird model's name is
        // looked up instead, and later calls for it hit the cache.
        std::string name = fileName;
        if (name.empty() || !FileExists(Path(name)))
            name = BirdModelName;
        if (const auto found = models.find(name); found != models.end())
            return found->second;
        std::shared_ptr<const scene::MeshData> data = scene::LoadMesh(Path(name));
        // A named model that fails to load falls back to the bird model through one recursive
        // call. That call cannot recurse again, because its name is already the bird model's.
        if (!data && name != BirdModelName)
            return Model(BirdModelName);
        models[name] = data;
        return data;
    }
};

FlightPictures::FlightPictures(std::string programDir, int width, int height) : impl_(std::make_unique<Impl>())
{
    impl_->dir = std::move(programDir);
    impl_->width = width;
    impl_->height = height;
}

FlightPictures::~FlightPictures() = default;

std::vector<std::string> FlightPictures::Start(const flock3d::HunterFile& hunter)
{
    impl_->gl.Start("flock3d", "--film");
    // Without the bird model file, no loader is given and no hunter is made, so the film shows
    // neither. The single returned line tells the caller what is missing.
    if (!FileExists(impl_->Path(BirdModelName)))
        return {std::string("--film: ") + BirdModelName + " file is missing in " + impl_->dir +
                ": the birds are not drawn (--dir names the program folder)"};
    // The loader captures the raw Impl pointer. That is sound only while impl_ lives, and impl_
    // also owns the flight scene that holds the loader.
    impl_->flight.SetModels([impl = impl_.get()](const std::string& bodyFile) { return impl->Model(bodyFile); });
    const char* hunterModel = FileExists(impl_->Path(HunterModelName)) ? HunterModelName : BirdModelName;
    // Model can still be null when even the bird file does not load, and then no hunter is made.
    if (auto data = impl_->Model(hunterModel)) {
        std::shared_ptr<scene::Picture> texture;
        // The texture is read only when the hunter file names one and that file is present;
        // otherwise a null texture is passed.
        if (!hunter.TextureFile.empty() && FileExists(impl_->Path(hunter.TextureFile)))
            texture = scene::LoadPicture(impl_->Path(hunter.TextureFile));
        impl_->flight.MakeHunter(std::move(data), hunter, std::move(texture));
    }
    return {};
}

void FlightPictures::Begin(const flock3d::Flight& flight)
{
    flock3d::FlightScene& drawn = impl_->flight;
    drawn.MakeObstacles(flight);
    for (int f = 0; f < static_cast<int>(flight.Flocks.size()); ++f) {
        drawn.SyncFlock(flight, f);
        drawn.ColourFlock(flight, f);
    }
    drawn.MoveBirds(flight);
    drawn.PlaceObstacles(flight);
    drawn.SetHunterShown(flight.HunterActive);
    drawn.PlaceHunter(flight);
    drawn.FollowBird(flight);
}

void FlightPictures::Attacked(const flock3d::Flight& flight) { impl_->flight.SetHunterShown(flight.HunterActive); }

void FlightPictures::Follow(const flock3d::Flight& flight, const flock3d::FrameReport& report)
{
    impl_->flight.Sync(flight, report);
}

film::Frame FlightPictures::Draw()
{
    Impl& i = *impl_;
    // Render draws at width x height, and the conversion to RGB32 matches the pixel format the
    // frame declares. The picture is kept in Impl so the frame's pointer into its bits stays valid
    // until the next Draw replaces it.
    i.picture =
        i.gl.Renderer().Render(i.scene, i.flight.Camera(), i.width, i.height).convertToFormat(QImage::Format_RGB32);
    return film::Frame{i.picture.constBits(), i.picture.width(), i.picture.height(),
                       static_cast<int>(i.picture.bytesPerLine()), film::PixelFormat::Rgb32};
}

} // namespace cli
