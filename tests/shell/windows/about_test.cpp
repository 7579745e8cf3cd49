/*
 * Tests the about window's helpers that read and format memory and version figures, and the window
 * itself: its labels, the system information and help buttons, saving options on OK, and links
 * that fall back to help files. WindowContextTest supplies the context, fakes and temporary folder
 * the window is built on. The base fixture calls the overridden CloseWindows to destroy the about
 * window, which the fixture holds.
 */
#include "app/settings.h"
#include "shell/windows/about_boids.h"
#include "support/qt/window_context.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace shell;

namespace {

class AboutWindow : public testing_support::WindowContextTest {
protected:
    void CloseWindows() override { about.reset(); }
    template <class T>
    T* find(const char* name) const
    {
        return Find<T>(about.get(), name);
    }
    QString Text(const char* name) const { return find<QLabel>(name)->text(); }

    std::unique_ptr<TAboutBoids> about;
};

TEST(AboutFacts, MemoryAndVersionTexts)
{
    // Load is taken from MemAvailable, not MemFree: 8975127 of 16318412 kB is 55 % available, so
    // the load is 45 %.
    const auto facts = ReadMemoryFacts("MemTotal:       16318412 kB\nMemFree:  100 kB\nMemAvailable:    8975127 kB\n");
    ASSERT_TRUE(facts);
    // Figures get a comma every three digits: 999 has none and 1000 gets one.
    EXPECT_EQ(FormatKilobytes(facts->totalKb), "16,318,412 KB");
    EXPECT_EQ(FormatKilobytes(999), "999 KB");
    EXPECT_EQ(FormatKilobytes(1000), "1,000 KB");
    EXPECT_EQ(FormatMemoryLoad(*facts), "45 %");
    // Text without the memory lines gives no facts.
    EXPECT_FALSE(ReadMemoryFacts("nothing here"));
    // MajorMinor keeps the first two dot-separated numbers and drops the rest, and leaves a
    // two-part version as it is.
    EXPECT_EQ(MajorMinor("6.1.0-18-amd64"), "6.1");
    EXPECT_EQ(MajorMinor("5.15"), "5.15");
}

TEST_F(AboutWindow, ShowsTheMachinesFiguresAndSavesTheOptionsOnClose)
{
    about = std::make_unique<TAboutBoids>(*context, platform::FormSpec{" About Vyre", nullptr, nullptr, 0});
    EXPECT_TRUE(Text("PhysMem").endsWith(" KB"));
    EXPECT_TRUE(Text("FreeRes").endsWith(" %"));
    EXPECT_FALSE(Text("WindowsVersion").isEmpty());
    EXPECT_EQ(Text("BuildInfo"), "0.1  (Build 0.0)");
    QTest::mouseClick(find<QPushButton>("SystemInformationBtn"), Qt::LeftButton);
    ASSERT_EQ(fakes.dialogs.messageTexts().size(), 1u);
    const std::string summary = fakes.dialogs.messageTexts()[0];
    for (const char* part : {"Processor: ", "Memory: ", "System: ", "OpenGL: "})
        EXPECT_NE(summary.find(part), std::string::npos) << part;
    QTest::mouseClick(find<QPushButton>("HelpBtn"), Qt::LeftButton);
    ASSERT_EQ(fakes.help.opened.size(), 1u);
    // The help button opens topic 222.
    EXPECT_EQ(fakes.help.opened[0].second, 222);
    about->show();
    QTest::mouseClick(find<QPushButton>("OKButton"), Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
    // OK hides the window and writes the options file deruz.pof into the folder.
    EXPECT_TRUE(std::filesystem::exists(dir / "deruz.pof"));
}

// The links open the program's pages in the browser; where none could be
// started, the same pages come up in the help window instead of nothing.
TEST_F(AboutWindow, LinksOpenThePagesInTheBrowserOrElseInTheHelpWindow)
{
    about = std::make_unique<TAboutBoids>(*context, platform::FormSpec{" About Vyre", nullptr, nullptr, 0});
    const struct {
        const char* control;
        bool browser;
        const char* page;
        const char* helpFile;
    } cases[] = {
        {"LinkPicture1", true, "help/plumex/index.html", nullptr},
        {"LinkPicture2", true, "help/deruz/index.html", nullptr},
        {"LinkBtn", true, "help/deruz/index.html", nullptr},
        {"LinkPicture1", false, "help/plumex/index.html", "Plumex.hlp"},
        {"LinkPicture2", false, "help/deruz/index.html", "Deruz.hlp"},
        {"LinkBtn", false, "help/deruz/index.html", "Deruz.hlp"},
    };
    // Recorded calls are cleared for each case, and fakes.shell.opens decides whether starting the
    // browser succeeds. The page path under the folder is always handed to the shell once; the
    // help file, at topic 0, is opened only when the browser fails, and no message is shown either
    // way.
    for (const auto& c : cases) {
        fakes.shell.calls.clear();
        fakes.help.opened.clear();
        fakes.shell.opens = c.browser;
        QTest::mouseClick(find<QWidget>(c.control), Qt::LeftButton);
        ASSERT_EQ(fakes.shell.calls.size(), 1u) << c.control;
        EXPECT_EQ(fakes.shell.calls[0].file, dir.string() + "/" + c.page) << c.control;
        if (c.helpFile) {
            ASSERT_EQ(fakes.help.opened.size(), 1u) << c.control;
            EXPECT_EQ(fakes.help.opened[0], (std::pair<std::string, int>{c.helpFile, 0})) << c.control;
        } else {
            EXPECT_TRUE(fakes.help.opened.empty()) << c.control;
        }
        EXPECT_TRUE(fakes.dialogs.messages.empty()) << c.control;
    }
}

} // namespace
