/*
 * Tests the position demo window: the fixture copies the Plumex.3ds model into the temp folder
 * when a test wants it, builds a TAAADemoForm from the shared context, and reads labels and
 * sliders by object name. The tests check the up and direction values shown as soon as the window
 * opens, that moving a bar and running Timer1Timer renormalises the direction and moves both bars,
 * that a missing model gives one message and an empty scene that still draws, and that the
 * distance bar sets the camera distance.
 */
#include "flock3d/windows/demo_form.h"
#include "scene/gl/viewer.h"
#include "support/qt/window_context.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace flock3d;

namespace {

class DemoWindow : public testing_support::WindowContextTest {
protected:
    // Destroys the form when the base fixture asks for windows to close.
    void CloseWindows() override { demo.reset(); }
    // Without this copy the form finds no model, as the second test shows.
    void WithBird() { std::filesystem::copy_file(std::string(VYRE_ASSETS) + "/birds/Plumex.3ds", dir / "Plumex.3ds"); }
    void CreateDemo()
    {
        demo = std::make_unique<TAAADemoForm>(*context, platform::FormSpec{"Position Demo", nullptr, nullptr, 0});
    }
    // Reads a label's text by its object name.
    QString Text(const char* name) const { return Find<QLabel>(demo.get(), name)->text(); }

    std::unique_ptr<TAAADemoForm> demo;
};

TEST_F(DemoWindow, DemoShowsTheHeldValuesAtOnceAndTheBarsFollow)
{
    WithBird();
    CreateDemo();
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    EXPECT_TRUE(demo->Bird().data);
    demo->show();
    const char* names[8] = {"UpXValue",  "UpYValue",  "UpZValue",  "PitchValue",
                            "RollValue", "DirXValue", "DirYValue", "DirZValue"};
    const char* expected[8] = {"0.0000 Up X", "0.0000 Up Y",  "1.0000 Up Z",  "0.0000 Pitch",
                               "0.0000 Roll", "0.0000 Dir X", "1.0000 Dir Y", "0.0000 Dir Z"};
    // The values are shown after show() alone, before any timer tick.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Text(names[i]), expected[i]);
    EXPECT_EQ(Find<QSlider>(demo.get(), "UpZTB")->value(), 100);
    EXPECT_EQ(Find<QSlider>(demo.get(), "DirectionYTB")->value(), 100);
    EXPECT_EQ(Text("UpZTBLabel"), "100");

    // The x bar to 100: the direction is renormalised, and the bars show it.
    Find<QSlider>(demo.get(), "DirectionXTB")->setValue(100);
    // Calling the timer slot directly applies the bar change without waiting for a tick; direction
    // (1, 1, 0) normalised gives 0.7071 for both X and Y.
    demo->Timer1Timer();
    EXPECT_EQ(Text("DirXValue"), "0.7071 Dir X");
    // 0.7071 times 100 rounds to 71, so both bars move to 71.
    EXPECT_EQ(Find<QSlider>(demo.get(), "DirectionXTB")->value(), 71);
    EXPECT_EQ(Find<QSlider>(demo.get(), "DirectionYTB")->value(), 71);

    Find<QSlider>(demo.get(), "RollAngle")->setValue(30);
    demo->Timer1Timer();
    if (const char* keep = std::getenv("VYRE_KEEP_PICTURES"))
        demo->grab().save(QString("%1/demo.png").arg(keep));
    EXPECT_EQ(Text("RollValue"), "30.0000 Roll");
    // After the roll, up stays at right angles to the direction.
    EXPECT_NEAR(scene::Dot(demo->Bird().Up(), demo->Bird().Direction()), 0, 1e-9);

    QTest::mouseClick(Find<QPushButton>(demo.get(), "StopBtn"), Qt::LeftButton);
    EXPECT_FALSE(demo->isVisible());
    EXPECT_FALSE(demo->Running());
}

TEST_F(DemoWindow, DemoWithoutTheBirdSaysSoAndStaysEmpty)
{
    CreateDemo();
    ASSERT_EQ(fakes.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(fakes.dialogs.messageTexts()[0], "Plumex.3ds file is missing");
    EXPECT_FALSE(demo->Bird().data);
    demo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(demo.get()));
    // Even with no model loaded, the viewer still yields a picture.
    EXPECT_FALSE(demo->SceneViewer()->Screenshot().isNull());
    EXPECT_EQ(Text("UpZValue"), "1.0000 Up Z");
}

TEST_F(DemoWindow, DemoZoomerSetsTheCameraDistance)
{
    WithBird();
    CreateDemo();
    Find<QSlider>(demo.get(), "DistanceBar")->setValue(40);
    // The bar value 40 becomes the camera's distance directly.
    EXPECT_NEAR(demo->SceneViewer()->GetCamera().DistanceToTarget(), 40, 1e-9);
}

} // namespace
