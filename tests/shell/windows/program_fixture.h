#pragma once

// One program instance on a temporary program folder, with scripted dialogs
// and a pump that really lets Qt process events; it can be started again on
// the same folder, as a user starts the program again.

#include "shell/windows/splash_screen.h"
#include "shell/windows/vyre_app.h"
#include "shell/windows/vyre_main_form.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <QApplication>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace shell_test {

class ProgramTest : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        fakes.pump.onPump = [](int) { QCoreApplication::processEvents(); };
        // A program folder as installed: the models, pictures, songs and
        // help pages, but no options file yet. Start-up makes it the current
        // folder, as the program does.
        for (const auto& entry : std::filesystem::directory_iterator(VYRE_PROGRAM_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "vyre" || name == "vyre-cli" || name == "deruz.pof" || name == "L_colors.clr")
                continue;
            std::filesystem::copy(entry.path(), dir / name, std::filesystem::copy_options::recursive);
        }
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override
    {
        closeSplash();
        app.reset();
        std::filesystem::current_path(previousFolder);
        TempFolderTest::TearDown();
    }

    shell::VyreApp& start()
    {
        closeSplash();
        app.reset();
        app = std::make_unique<shell::VyreApp>(dir.string() + "/", fakes.services());
        app->Start();
        return *app;
    }
    void closeSplash()
    {
        if (app && app->Launcher() && app->Launcher()->Splash())
            app->Launcher()->Splash()->close();
    }
    std::string optionsPath() const { return (dir / "deruz.pof").string(); }
    QWidgetList visibleWindows() const
    {
        QWidgetList visible;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<platform::Form*>(w))
                visible << w;
        return visible;
    }
    std::vector<uint8_t> optionsBytes() const
    {
        std::ifstream in(optionsPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeOptions(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(optionsPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static int32_t wordAt(const std::vector<uint8_t>& bytes, int offset)
    {
        const auto b = [&](int i) { return static_cast<uint32_t>(bytes[static_cast<std::size_t>(offset + i)]); };
        return static_cast<int32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
    }
    static void setWordAt(std::vector<uint8_t>& bytes, int offset, int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(offset + i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }

    testing_support::FakeServices fakes;
    std::filesystem::path previousFolder;
    std::unique_ptr<shell::VyreApp> app;
};

} // namespace shell_test
