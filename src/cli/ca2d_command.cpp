// vyre-cli ca2d: runs the 2-D Conway engine on a pattern file without a window.

#include "ca2d/conway.h"
#include "ca2d/pattern_file.h"
#include "cli/commands.h"
#include "platform/number_text.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace cli {

namespace {

int usage(const std::string& problem)
{
    std::fprintf(stderr,
                 "vyre-cli ca2d: %s\n"
                 "usage: vyre-cli ca2d --size large|medium|fullsmall|fullpixel "
                 "--edge open|walled|torus|none --load FILE [--generations N] "
                 "[--save-start FILE] [--save-end FILE]\n",
                 problem.c_str());
    return 2;
}

} // namespace

int runCa2d(int argc, char** argv)
{
    std::map<std::string, std::string> options;
    for (int i = 0; i < argc; ++i) {
        const std::string key = argv[i];
        static const char* known[] = {"--size", "--edge", "--load", "--generations", "--save-start",
                                      "--save-end"};
        bool isKnown = false;
        for (const char* k : known)
            isKnown = isKnown || key == k;
        if (!isKnown)
            return usage("unknown option '" + key + "'");
        if (i + 1 >= argc)
            return usage("option " + key + " needs a value");
        options[key] = argv[++i];
    }

    static const std::map<std::string, ca2d::GridShape> sizes{{"large", ca2d::Grid39x24},
                                                              {"medium", ca2d::Grid78x48},
                                                              {"fullsmall", ca2d::Grid78x48},
                                                              {"fullpixel", ca2d::Grid156x96}};
    static const std::map<std::string, ca2d::EdgeMode> edges{{"open", ca2d::EdgeMode::Open},
                                                             {"walled", ca2d::EdgeMode::Walled},
                                                             {"torus", ca2d::EdgeMode::Torus},
                                                             {"none", ca2d::EdgeMode::None}};
    if (!options.count("--size") || !sizes.count(options["--size"]))
        return usage("--size must be large, medium, fullsmall or fullpixel");
    if (!options.count("--edge") || !edges.count(options["--edge"]))
        return usage("--edge must be open, walled, torus or none");
    if (!options.count("--load"))
        return usage("--load FILE is required");
    std::optional<int32_t> generations;
    if (options.count("--generations")) {
        const auto parsed = platform::parseInteger(options["--generations"]);
        if (!parsed.ok() || parsed.value < 0)
            return usage("--generations must be a whole number of at least 0");
        generations = parsed.value;
    }

    const std::string sizeName = options["--size"];
    const ca2d::GridShape shape = sizes.at(sizeName);
    const std::string path = options["--load"];

    // A full pixel run also takes a medium pattern, placed in the middle.
    std::optional<std::vector<uint8_t>> bytes;
    if (sizeName == "fullpixel" &&
        ca2d::FindShapeForExtension(std::filesystem::path(path).extension().string()) == ca2d::Grid78x48) {
        const auto medium = ca2d::ReadPatternFile(path, ca2d::Grid78x48);
        if (medium.Ok()) {
            bytes.emplace();
            ca2d::PlacePattern(medium.Cells, *bytes, ca2d::Place78x48In156x96);
        }
    } else {
        auto read = ca2d::ReadPatternFile(path, shape);
        if (read.Ok())
            bytes = std::move(read.Cells);
    }
    if (!bytes) {
        std::fprintf(stderr, "vyre-cli ca2d: cannot read %d bytes from '%s'\n", shape.CellCount(),
                     path.c_str());
        return 2;
    }

    ca2d::ConwayRun run(shape);
    run.Mode = edges.at(options["--edge"]);
    run.SeedFromBytes(*bytes);
    run.BuildFirstGeneration();
    while (!generations || run.Generation < *generations) {
        run.Step();
        std::printf("%lld %d %d\n", static_cast<long long>(run.Generation), run.Hamming, run.LiveCount);
        if (run.CheckSettled())
            break;
    }
    std::fflush(stdout);

    std::string error;
    if (options.count("--save-start") &&
        !ca2d::WritePatternFile(options["--save-start"], run.StartCells.Bytes(), &error)) {
        std::fprintf(stderr, "vyre-cli ca2d: %s\n", error.c_str());
        return 2;
    }
    if (options.count("--save-end") &&
        !ca2d::WritePatternFile(options["--save-end"], run.Cells.Bytes(), &error)) {
        std::fprintf(stderr, "vyre-cli ca2d: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

} // namespace cli
