// Bitmap pictures (the pixel automaton's .bmp seeds): decoded, written back,
// decoded again, and a pixel run seeded from the picture for a few generations.

#include "ca2d/pixel_run.h"
#include "input_file.h"

#include <cstddef>
#include <cstdint>

// The stored picture is decoded, then written back and decoded again. Rows and columns are sampled
// every 7 pixels, so a 10×10 picture compares (0,0), (7,0), (0,7) and (7,7). The pixel run uses
// seed 1, so the same input always gives the same generations.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const auto picture = ca2d::DecodeBmp(bytes);
    if (!picture)
        return 0;
    fuzzing::Check(picture->Width() > 0 && picture->Height() > 0, "a decoded picture has pixels");
    const auto again = ca2d::DecodeBmp(ca2d::EncodeBmp(*picture));
    fuzzing::Check(again && again->Width() == picture->Width() && again->Height() == picture->Height(),
                   "a written picture reads back with its size");
    for (int y = 0; y < picture->Height(); y += 7)
        for (int x = 0; x < picture->Width(); x += 7)
            fuzzing::Check(again->At(x, y) == picture->At(x, y), "a written picture keeps its pixels");

    platform::Random random(1);
    ca2d::PixelRun run(ca2d::SpecOf(ca2d::Member::ColorGaiaFullP), {}, random);
    run.SeedFromPicture(*picture);
    run.Prepare();
    for (int generation = 0; generation < 3; ++generation) {
        run.Step();
        // The bound is 775 × 475 = 368,125 live cells after each of the three steps.
        fuzzing::Check(run.LiveCount() <= 775 * 475, "the live count stays within the field");
    }
    return 0;
}
