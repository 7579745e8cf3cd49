/*
 * Drives the Torso form through its widgets in a temporary folder with fake services. It checks
 * the default box texts and tab pages, that OK runs noise passes until Cancel, that Record writes
 * one picture per pass, and that a typed seed makes runs repeat. The fake pump's onPump callback
 * gets the running count of pump calls during a run and clicks Cancel at a chosen count; this is
 * how each test ends a run that would otherwise go on. The click on OK returns only after that run
 * has ended.
 */
#include "app/settings.h"
#include "creatures/windows/picture_box.h"
#include "scenes/windows/torso_form.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace scenes;
using creatures::PictureBox;
using creatures::PixelOf;

namespace {

class TorsoWindow : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
        // Defaults are set before the form is built, so its boxes are filled from them.
        app::SetDefaults(context->options.settings);
        form = std::make_unique<TDXTorsoForm>(*context, platform::FormSpec{"Torso", nullptr, nullptr, 9000});
        // Showing the form and processing events lays the widgets out before the tests click them.
        form->show();
        QApplication::processEvents();
    }
    testing_support::FakeServices fakes;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<TDXTorsoForm> form;
};

TEST_F(TorsoWindow, BoxesHoldTheirDefaultsAndOKDrawsNoiseUntilCancel)
{
    const std::pair<const char*, const char*> defaults[] = {
        {"TorsoXEdit", "16"},     {"TorsoYEdit", "8"},  {"TorsoZxEdit", "30"},
        {"TorsoZyEdit", "30"},    {"TorsoiEdit", "2"},  {"TorsohEdit", "22"},
        {"TorsodEdit", "0.0005"}, {"TorsorEdit", "30"}, {"TorsoFileName", "Torso.FLW"}};
    for (auto [name, text] : defaults)
        EXPECT_EQ(form->findChild<QLineEdit*>(name)->text(), text) << name;
    auto* tabs = form->findChild<QTabWidget*>("TorsoPages");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Torso");
    EXPECT_EQ(tabs->tabText(1), "Control");
    tabs->setCurrentIndex(1);

    // Cancel is clicked from inside the run at the fifth pump call, so by the time the OK click
    // returns the run has stopped.
    fakes.pump.onPump = [this](int calls) {
        if (calls == 5)
            QTest::mouseClick(form->findChild<QPushButton*>("CancelBitBtn"), Qt::LeftButton);
    };
    QTest::mouseClick(form->findChild<QPushButton*>("GRFOKBtn"), Qt::LeftButton);
    EXPECT_FALSE(form->Running());
    const QImage image = form->findChild<PictureBox*>("Image1")->image();
    ASSERT_EQ(image.size(), QSize(144, 144));
    // Setting the alpha byte on both colours and on each pixel makes the comparison ignore alpha.
    const QRgb full = PixelOf(context->options.settings.FullColor) | 0xFF000000u;
    const QRgb desolate = PixelOf(context->options.settings.DesolateColor) | 0xFF000000u;
    int fulls = 0;
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 144; ++x) {
            const QRgb p = image.pixel(x, y) | 0xFF000000u;
            ASSERT_TRUE(p == full || p == desolate);
            fulls += p == full;
        }
    // Random bits should fill about half the picture; a third to two thirds is a loose bound
    // around that.
    EXPECT_GT(fulls, 144 * 144 / 3);
    EXPECT_LT(fulls, 144 * 144 * 2 / 3);
}

// Record on the Control page films the noise into a folder of pictures, one
// a pass with "every 1": the start, each pass, and the last is the picture shown.
TEST_F(TorsoWindow, RecordFilmsTheNoiseIntoAFolderOfPictures)
{
    form->findChild<QTabWidget*>("TorsoPages")->setCurrentIndex(1);
    // Recording every 1 writes a picture for each pass.
    form->findChild<QSpinBox*>("RecordEveryEdit")->setValue(1);
    // The fake save dialog answers with the folder the pictures go into.
    fakes.dialogs.saveAnswers.push_back((dir / "noise").string());
    QTest::mouseClick(form->findChild<QPushButton*>("RecordBtn"), Qt::LeftButton);
    ASSERT_TRUE(form->findChild<QPushButton*>("RecordBtn")->isChecked());
    fakes.pump.onPump = [this](int calls) {
        if (calls == 7)
            QTest::mouseClick(form->findChild<QPushButton*>("CancelBitBtn"), Qt::LeftButton);
    };
    QTest::mouseClick(form->findChild<QPushButton*>("GRFOKBtn"), Qt::LeftButton);
    EXPECT_FALSE(form->findChild<QPushButton*>("RecordBtn")->isChecked()) << "the run's end closes the film";
    // Cancel at the seventh pump call leaves six passes; with the starting picture that makes the
    // seven files counted below.
    ASSERT_EQ(form->PassCount(), 6);
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "noise"))
        pictures += entry.is_regular_file();
    EXPECT_EQ(pictures, 7);
    const QImage first((dir / "noise" / "frame000002.png").c_str());
    const QImage last((dir / "noise" / "frame000007.png").c_str());
    ASSERT_EQ(last.size(), QSize(144, 144));
    EXPECT_NE(first, last) << "every pass is new noise";
    EXPECT_EQ(last.convertToFormat(QImage::Format_RGB32),
              form->findChild<PictureBox*>("Image1")->image().convertToFormat(QImage::Format_RGB32));
}

// A seed typed on the Control page repeats the noise pass for pass, and the
// last run's seed is shown beside it.
TEST_F(TorsoWindow, ATypedSeedRepeatsTheNoise)
{
    form->findChild<QTabWidget*>("TorsoPages")->setCurrentIndex(1);
    form->findChild<QLineEdit*>("SeedEdit")->setText("4242");
    auto run = [this] {
        // Resetting the count makes every run cancel at the same pump call, so runs have the same
        // number of passes and their pictures can be compared.
        fakes.pump.calls = 0;
        fakes.pump.onPump = [this](int calls) {
            if (calls == 5)
                QTest::mouseClick(form->findChild<QPushButton*>("CancelBitBtn"), Qt::LeftButton);
        };
        QTest::mouseClick(form->findChild<QPushButton*>("GRFOKBtn"), Qt::LeftButton);
        // copy() detaches the picture from the box's image, so a later run cannot change it.
        return form->findChild<PictureBox*>("Image1")->image().copy();
    };
    const QImage first = run();
    EXPECT_NE(form->findChild<QLabel*>("LastSeedLabel")->text().indexOf("4242"), -1);
    const QImage again = run();
    EXPECT_EQ(first, again);
    form->findChild<QLineEdit*>("SeedEdit")->setText("4243");
    // Changing the seed by one gives a different picture.
    EXPECT_NE(run(), first);

    // Not a seed: a message, and no run.
    form->findChild<QLineEdit*>("SeedEdit")->setText("seed");
    // Text that is not a number brings up a message and starts no pass.
    const int passes = form->PassCount();
    QTest::mouseClick(form->findChild<QPushButton*>("GRFOKBtn"), Qt::LeftButton);
    EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(form->PassCount(), passes);
}

} // namespace
