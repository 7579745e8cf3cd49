// Bird files ".brd": any bytes read without a crash; a flock made from them has
// every barred value in its bar's range, hover below speed and nothing but
// finite numbers, and writes a file that reads back to the same flock.

#include "flock3d/bird_file.h"
#include "input_file.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// Writes the fuzz bytes to a file, reads them, turns the record into flock parameters and checks
// their promised bounds, then sends the parameters through format and parse again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using namespace flock3d;
    const std::string path = fuzzing::WriteInput(data, size, "input.brd");
    fuzzing::IgnoredDataErrors errors;
    BirdFileRead read;
    // A failed read is allowed only when the same bytes, parsed directly and without an error
    // sink, give a record that is not complete.
    if (!ReadBirdFile(path, read, &errors)) {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        fuzzing::Check(!ParseBirdFile(text, nullptr).Complete(), "only a file that ends early is refused");
        return 0;
    }
    const BirdParamsLoad load = ToBirdParams(read.Record);
    // Conversion may refuse the record, and the only refusal the check allows is a bird count
    // above MaxFileBirdCount.
    if (!load.Accepted) {
        fuzzing::Check(read.Record.BirdCount > MaxFileBirdCount, "only a huge flock is refused");
        return 0;
    }
    const BirdParams& p = load.Params;
    // The bar position derived from the parameters must lie within each control's Min to Max.
    for (const auto& spec : BirdControls()) {
        const int position = ControlPosition(p, spec.Control);
        fuzzing::Check(position >= spec.Min && position <= spec.Max, "every bar shows its value");
    }
    for (double value : {p.Feed, p.Sexy, p.Energy, p.Speed, p.MinVelocity, p.CopyWeight, p.Glide, p.TurnMoment,
                         p.CentroidWeight, p.ViewAngle, p.VisualWeight, p.AvoidAngle, p.AvoidWeight})
        fuzzing::Check(std::isfinite(value) && value > 0, "reals are finite and positive");
    fuzzing::Check(p.MinVelocity < p.Speed, "hover below speed");
    fuzzing::Check(p.BirdCount >= 0 && p.BirdCount <= MaxFileBirdCount, "a usable bird count");
    fuzzing::Check(p.Name.size() <= MaxBirdText && p.SongFile.size() <= MaxBirdText, "texts are cut");

    // The flock is formatted, parsed, converted and formatted again, and the second text must
    // equal the first, so a written flock stays the same through every later write.
    const std::string written = FormatBirdFile(ToBirdFileRecord(p));
    const BirdFileRead again = ParseBirdFile(written, &errors);
    fuzzing::Check(again.BadLines.empty(), "a written file converts everywhere");
    const BirdParamsLoad reload = ToBirdParams(again.Record);
    fuzzing::Check(reload.Accepted && reload.Notes.empty(), "a written flock needs no mending");
    fuzzing::Check(FormatBirdFile(ToBirdFileRecord(reload.Params)) == written, "write, read, write is stable");
    return 0;
}
