// The options file (deruz.pof): loaded, saved and loaded again. Saving what
// was loaded and loading it again must give the same record.

#include "app/settings.h"
#include "input_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzzing::WriteInput(data, size, app::OptionsFileName);
    fuzzing::CancellingDialogs dialogs;
    app::Options options;
    options.settings.ProgramDir = fuzzing::InputFolder().string() + "/";
    app::SetDefaults(options.settings);
    if (app::LoadOptions(options, dialogs) != app::LoadResult::Loaded)
        return 0;
    if (!app::SaveOptions(options, dialogs))
        return 0;
    const app::OptionsRecord saved = options.record;

    app::Options again;
    again.settings.ProgramDir = options.settings.ProgramDir;
    if (app::LoadOptions(again, dialogs) != app::LoadResult::Loaded)
        __builtin_trap();
    app::PackOptions(again.settings, again.record);
    if (again.record != saved)
        __builtin_trap(); // a save that a load does not read back as saved
    return 0;
}
