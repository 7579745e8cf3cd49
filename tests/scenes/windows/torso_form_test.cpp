#include "app/settings.h"
#include "creatures/windows/picture_box.h"
#include "scenes/windows/torso_form.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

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
        app::SetDefaults(context->options.settings);
        form = std::make_unique<TDXTorsoForm>(*context, platform::FormSpec{"Torso", nullptr, nullptr, 9000});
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

    fakes.pump.onPump = [this](int calls) {
        if (calls == 5)
            QTest::mouseClick(form->findChild<QPushButton*>("CancelBitBtn"), Qt::LeftButton);
    };
    QTest::mouseClick(form->findChild<QPushButton*>("GRFOKBtn"), Qt::LeftButton);
    EXPECT_FALSE(form->Running());
    const QImage image = form->findChild<PictureBox*>("Image1")->image();
    ASSERT_EQ(image.size(), QSize(144, 144));
    const QRgb full = PixelOf(context->options.settings.FullColor) | 0xFF000000u;
    const QRgb desolate = PixelOf(context->options.settings.DesolateColor) | 0xFF000000u;
    int fulls = 0;
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 144; ++x) {
            const QRgb p = image.pixel(x, y) | 0xFF000000u;
            ASSERT_TRUE(p == full || p == desolate);
            fulls += p == full;
        }
    EXPECT_GT(fulls, 144 * 144 / 3);
    EXPECT_LT(fulls, 144 * 144 * 2 / 3);
}

} // namespace
