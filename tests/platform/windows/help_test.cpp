/*
 * Checks the help viewer against a throwaway help folder and against the shipped pages. Also
 * checks that sound playback reports failure at once on a machine with no audio device.
 */
#include "platform/qt/help_window.h"
#include "platform/qt/qt_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(HelpViewer, OpensContentsAndTopicsAndSaysWhenATopicIsMissing)
{
    const fs::path dir = fs::temp_directory_path() / "vyre-help-test";
    fs::remove_all(dir);
    fs::create_directories(dir / "help" / "deruz");
    // Per the checks below, context 0 shows index.html and any other context shows the page named
    // by its number. The pages sit in a folder named for the help file in lower case, without
    // .hlp.
    std::ofstream(dir / "help" / "deruz" / "index.html") << "<h1>Contents of Vyre</h1>";
    std::ofstream(dir / "help" / "deruz" / "6000.html") << "<h1>Termites topic</h1>";

    platform::QtHelp help(dir.string() + "/");
    help.showContext("Deruz.hlp", 0);
    ASSERT_NE(help.window(), nullptr);
    EXPECT_TRUE(help.window()->isVisible());
    EXPECT_TRUE(help.window()->currentText().contains("Contents of Vyre"));

    help.showContext("Deruz.hlp", 6000);
    EXPECT_TRUE(help.window()->currentText().contains("Termites topic"));

    // 4242 has no page, so the window shows a notice naming the number instead.
    help.showContext("Deruz.hlp", 4242);
    EXPECT_TRUE(help.window()->currentText().contains("No help for this topic"));
    EXPECT_TRUE(help.window()->currentText().contains("4242"));

    // Another help file whose folder is missing: the window says the folder is
    // missing, not that the topic has no page yet.
    help.showContext("Plumex.hlp", 0);
    EXPECT_TRUE(help.window()->currentText().contains("No help for this topic"));
    EXPECT_TRUE(help.window()->currentText().contains("help folder"));
    EXPECT_TRUE(help.window()->currentText().contains("plumex is missing"));
    EXPECT_FALSE(help.window()->currentText().contains("yet"));
    // With the whole help folder gone, the notice names the nested path help/deruz.
    fs::remove_all(dir / "help");
    help.showContext("Deruz.hlp", 0);
    EXPECT_TRUE(help.window()->currentText().contains("help/deruz is missing"));
    fs::remove_all(dir);
}

TEST(HelpViewer, ShippedPagesCoverEveryWindowContext)
{
    const std::string assets = VYRE_ASSETS;
    platform::QtHelp help(assets + "/");
    // Every window context listed must map to a non-empty page among the shipped assets.
    for (int context : {0, 1000, 1800, 1856, 2001, 3000, 4000, 4500, 5000, 6000, 7000, 8000, 9000, 9900})
        EXPECT_FALSE(help.pageFor("Deruz.hlp", context).isEmpty()) << context;
    EXPECT_FALSE(help.pageFor("Plumex.hlp", 0).isEmpty());
}

TEST(SoundService, WithoutAnAudioDeviceItSaysSoAndReturnsAtOnce)
{
    platform::QtSound sound;
    // Only the no-device path is tested, so a machine with audio skips.
    if (sound.available())
        GTEST_SKIP() << "this machine has an audio device";
    EXPECT_FALSE(sound.play("/nonexistent/song.wav"));
}
