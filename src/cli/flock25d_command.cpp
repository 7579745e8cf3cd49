// vyre-cli flock25d: the 2.5-D flock without its window. It flies one scenario
// for a number of frames, unpaced, printing one line of counts per frame, and
// can dump every bird after each frame, render one frame to a picture and
// write the bird file the window's Save would write.
//
//   vyre-cli flock25d --scenario birdseye|mazepole|centersinn|flyrenzy|feedrenzy|predatorenzy
//                     [--bird FILE.brd] [--birds N] [--list FILE.fnz] [--hunter FILE.hk] [--dir PROGRAMDIR]
//                     [--canvas WxH] [--scale 10..99] [--seed N | --draws FILE] [--frames N]
//                     [--dump FILE] [--render FILE.png|FILE.bmp [--render-frame K]] [--save-bird FILE.brd]

#include "cli/commands.h"

#include "flock25d/dx_engine.h"
#include "flock25d/dx_files.h"
#include "flock3d/bird_file.h"
#include "platform/atomic_file.h"
#include "platform/data_error_sink.h"
#include "platform/draws_random.h"
#include "platform/file_read.h"
#include "platform/number_text.h"
#include "platform/qt/image_canvas.h"
#include "platform/random.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

using namespace flock25d;

struct Failure {
    std::string message;
};

// The generator the start-ups draw from. A start-up reseeds from the clock;
// with --seed it goes back to the seed instead, so a run is replayable.
class SeededRandom final : public platform::Random {
public:
    explicit SeededRandom(std::optional<uint64_t> fixed) : fixed_(fixed) {}
    int32_t next(int32_t n) override { return inner_.next(n); }
    double fraction() override { return inner_.fraction(); }
    void reseedFromClock() override
    {
        if (fixed_)
            inner_.seed(*fixed_);
        else
            inner_.reseedFromClock();
    }
    void seed(uint64_t s) override { inner_.seed(s); }

private:
    std::optional<uint64_t> fixed_;
    platform::FastRandom inner_;
};

// Numbers in a bird file that do not convert are told on stderr; loading goes
// on as in the window.
class StderrDataErrors final : public platform::DataErrorSink {
public:
    void reportDataError(const std::string& text, int position) override
    {
        std::fprintf(stderr, "vyre-cli flock25d: '%s' does not convert at position %d\n", text.c_str(), position);
    }
};

int64_t WholeNumber(const std::string& option, const std::string& text)
{
    const auto parsed = platform::parseInteger(text);
    if (!parsed.ok())
        throw Failure{option + ": '" + text + "' is not a whole number"};
    return parsed.value;
}

std::optional<Scenario> ScenarioNamed(const std::string& name)
{
    static const char* names[] = {"birdseye", "mazepole", "centersinn", "flyrenzy", "feedrenzy", "predatorenzy"};
    for (int i = 0; i < ScenarioCount; ++i)
        if (name == names[i])
            return static_cast<Scenario>(i);
    return std::nullopt;
}

std::string ExecutableFolder()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

void WritePicture(const std::string& path, const QImage& image)
{
    const std::string extension = flock3d::LowerExtension(path);
    const char* format = extension == ".png" ? "PNG" : extension == ".bmp" ? "BMP" : nullptr;
    if (!format)
        throw Failure{"--render: '" + path + "' is not a .png or .bmp file"};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        throw Failure{"--render: cannot encode " + path};
    std::string error;
    if (!platform::writeFileAtomic(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                   &error))
        throw Failure{"--render: cannot write " + path + (error.empty() ? "" : ": " + error)};
}

int Run(int argc, char** argv)
{
    std::optional<Scenario> scenario;
    std::optional<std::string> birdFile, listFile, hunterFile, dumpFile, renderFile, saveBird, drawsFile;
    std::optional<int64_t> birds, renderFrame;
    std::optional<uint64_t> seed;
    std::string dir = ExecutableFolder();
    int width = 404, height = 400;
    int64_t scale = 20, frames = 1000;

    for (int n = 0; n < argc; ++n) {
        const std::string option = argv[n];
        auto value = [&]() -> std::string {
            if (n + 1 >= argc)
                throw Failure{option + " needs a value"};
            return argv[++n];
        };
        if (option == "--scenario") {
            const std::string name = value();
            scenario = ScenarioNamed(name);
            if (!scenario)
                throw Failure{"--scenario: '" + name +
                              "' is not birdseye, mazepole, centersinn, flyrenzy, feedrenzy or predatorenzy"};
        } else if (option == "--bird") {
            birdFile = value();
        } else if (option == "--birds") {
            birds = WholeNumber(option, value());
            if (*birds < 1)
                throw Failure{"--birds: at least 1 bird"};
        } else if (option == "--list") {
            listFile = value();
        } else if (option == "--hunter") {
            hunterFile = value();
        } else if (option == "--dir") {
            dir = value();
        } else if (option == "--canvas") {
            const std::string text = value();
            const std::size_t x = text.find('x');
            const auto w = platform::parseInteger(text.substr(0, x));
            const auto h = platform::parseInteger(x == std::string::npos ? "" : text.substr(x + 1));
            if (x == std::string::npos || !w.ok() || !h.ok() || w.value < MinCanvasSide || h.value < MinCanvasSide ||
                w.value > 10000 || h.value > 10000)
                throw Failure{"--canvas: '" + text + "' is not WxH with sides from 100 to 10000"};
            width = w.value;
            height = h.value;
        } else if (option == "--scale") {
            scale = WholeNumber(option, value());
            if (scale < 10 || scale > 99)
                throw Failure{"--scale: from 10 to 99"};
        } else if (option == "--seed") {
            const int64_t s = WholeNumber(option, value());
            if (s < 0)
                throw Failure{"--seed: not below 0"};
            seed = static_cast<uint64_t>(s);
        } else if (option == "--draws") {
            drawsFile = value();
        } else if (option == "--frames") {
            frames = WholeNumber(option, value());
            if (frames < 0)
                throw Failure{"--frames: not below 0"};
        } else if (option == "--dump") {
            dumpFile = value();
        } else if (option == "--render") {
            renderFile = value();
        } else if (option == "--render-frame") {
            renderFrame = WholeNumber(option, value());
            if (*renderFrame < 1)
                throw Failure{"--render-frame: frames count from 1"};
        } else if (option == "--save-bird") {
            saveBird = value();
        } else {
            throw Failure{"unknown option '" + option + "'"};
        }
    }
    if (!scenario)
        throw Failure{"--scenario is required"};
    if (seed && drawsFile)
        throw Failure{"--seed and --draws exclude each other"};
    if (renderFrame && !renderFile)
        throw Failure{"--render-frame needs --render"};
    if (renderFile) {
        const std::string extension = flock3d::LowerExtension(*renderFile);
        if (extension != ".png" && extension != ".bmp")
            throw Failure{"--render: '" + *renderFile + "' is not a .png or .bmp file"};
    }

    std::unique_ptr<platform::Random> random;
    if (drawsFile) {
        std::string error;
        auto draws = platform::DrawsRandom::Load(*drawsFile, error);
        if (!draws)
            throw Failure{"--draws: " + error};
        random = std::make_unique<platform::DrawsRandom>(std::move(*draws));
    } else {
        random = std::make_unique<SeededRandom>(seed);
    }

    DxEngine engine(*random);
    engine.CanvasWidth = width;
    engine.CanvasHeight = height;
    StderrDataErrors dataErrors;
    if (birdFile) {
        std::string error;
        if (!BirdFileOpen(*birdFile, engine.Params, &dataErrors, &error))
            throw Failure{"--bird: cannot read " + *birdFile + (error.empty() ? "" : ": " + error)};
        // What the window's panel makes of the file once it shows it.
        engine.Params = ThroughPanel(engine.Params);
    }
    if (birds)
        engine.Params.BirdCount = static_cast<int32_t>(std::min<int64_t>(*birds, MaxBirdCount));
    if (engine.Params.BirdCount < 1)
        throw Failure{"the bird file holds no birds: give --birds"};
    engine.Params.Scale = static_cast<double>(scale);

    if (saveBird) {
        std::string error;
        if (!SaveBirdsFile(*saveBird, engine.Params, &error))
            throw Failure{"--save-bird: cannot write " + *saveBird + (error.empty() ? "" : ": " + error)};
    }
    if (frames == 0 && !dumpFile && !renderFile)
        return 0;

    // The scenario's start-up.
    switch (*scenario) {
    case Scenario::BirdsEye: engine.BirdseyeStartup(); break;
    case Scenario::MazePole: engine.MazepoleStartup(); break;
    case Scenario::CentersInn: engine.CentersinnStartup(); break;
    default: {
        std::vector<std::string> items;
        if (listFile) {
            std::string error;
            if (!flock3d::ReadFlockList(*listFile, items, &error))
                throw Failure{"--list: cannot read " + *listFile + (error.empty() ? "" : ": " + error)};
        }
        const FrenzyLoad load = FrenzyFilesArray(items, dir, &dataErrors);
        engine.SetFrenzyFlocks(load.Flocks);
        if (engine.Flocks.empty()) {
            std::string why = load.Messages.empty() ? std::string("no flock has birds") : load.Messages.front();
            for (std::size_t i = 1; i < load.Messages.size(); ++i)
                why += "; " + load.Messages[i];
            throw Failure{"--list: no flock loaded: " + why};
        }
        for (const std::string& message : load.Messages)
            std::fprintf(stderr, "vyre-cli flock25d: %s\n", message.c_str());
        if (*scenario == Scenario::FlyRenzy) {
            engine.FrilightStartup();
        } else if (*scenario == Scenario::FeedRenzy) {
            engine.FeedrenzyStartup();
        } else {
            HunterSpec hunter;
            std::vector<std::string> problems;
            if (hunterFile) {
                if (platform::checkReadableFile(*hunterFile) != platform::ReadProblem::None)
                    throw Failure{"--hunter: cannot read " + *hunterFile};
                const flock3d::HunterFileRead read = flock3d::ReadHunterFile(*hunterFile);
                hunter = ClampedHunter(HunterSpec{read.Hunter.BodyColor, read.Hunter.WingColor, read.Hunter.Size,
                                                  read.Hunter.Speed});
                problems = read.Problems;
            } else {
                hunter = ReadHunter(dir, &problems);
            }
            for (const std::string& problem : problems)
                std::fprintf(stderr, "vyre-cli flock25d: hunter: %s\n", problem.c_str());
            engine.PredrenzyStartup(hunter);
        }
        break;
    }
    }

    std::unique_ptr<platform::ImageCanvas> canvas;
    if (renderFile)
        canvas = std::make_unique<platform::ImageCanvas>(width, height, White);
    std::string lines, dump;
    int64_t frame = 0;
    const char* reason = "frames";
    while (frame < frames) {
        ++frame;
        // Without --render-frame every frame is drawn, so the last one stays.
        const bool draw = canvas && (!renderFrame || *renderFrame == frame);
        engine.AttachCanvas(draw ? canvas.get() : nullptr);
        const FrameCounts c = engine.Frame();
        lines += std::to_string(frame) + ' ' + std::to_string(c.InPie) + ' ' + std::to_string(c.Grounded) + ' ' +
                 std::to_string(c.Flying) + ' ' + std::to_string(engine.CrashCount) + '\n';
        if (dumpFile)
            dump += engine.Dump();
        if (engine.DxStopRequest) {
            reason = engine.AllCaught ? "all-caught" : "crashes";
            break;
        }
    }
    engine.AttachCanvas(nullptr);
    lines += std::string("stop ") + reason + ' ' + std::to_string(frame) + '\n';
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);

    if (dumpFile) {
        std::string error;
        if (!platform::writeFileAtomic(*dumpFile, dump, &error))
            throw Failure{"--dump: cannot write " + *dumpFile + (error.empty() ? "" : ": " + error)};
    }
    if (renderFile) {
        if (renderFrame && *renderFrame > frame)
            throw Failure{"--render-frame: the run ended at frame " + std::to_string(frame)};
        WritePicture(*renderFile, canvas->image());
    }
    return 0;
}

} // namespace

int runFlock25d(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const Failure& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "vyre-cli flock25d: %s\n", failure.message.c_str());
    } catch (const platform::DrawsExhausted& exhausted) {
        std::fflush(stdout);
        std::fprintf(stderr, "vyre-cli flock25d: --draws: %s\n", exhausted.what());
    }
    return 2;
}

} // namespace cli
