// "hunter.hk": any bytes read without a crash into a hunter whose size and
// speed lie in the frenzy window's bar ranges; written and read again it is
// the same hunter with nothing to report.

#include "flock3d/bird_file.h"
#include "input_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using namespace flock3d;
    const std::string path = fuzzing::WriteInput(data, size, HunterFileName);
    const HunterFileRead read = ReadHunterFile(path);
    fuzzing::Check(read.Found, "an existing file is found");
    const HunterFile& h = read.Hunter;
    fuzzing::Check(h.Size >= HunterSizeMin && h.Size <= HunterSizeMax, "size in range");
    fuzzing::Check(h.Speed >= HunterSpeedMin && h.Speed <= HunterSpeedMax, "speed in range");
    fuzzing::Check(h.BodyColor <= 0xFFFFFF && h.WingColor <= 0xFFFFFF, "colours are 24-bit");
    const HunterFileRead again = ParseHunterFile(FormatHunterFile(h));
    fuzzing::Check(again.Problems.empty(), "a written hunter reads cleanly");
    fuzzing::Check(again.Hunter.Size == h.Size && again.Hunter.Speed == h.Speed &&
                       again.Hunter.BodyColor == h.BodyColor && again.Hunter.WingColor == h.WingColor,
                   "numbers survive the round trip");
    return 0;
}
