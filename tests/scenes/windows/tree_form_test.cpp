/*
 * Exercises the tree scene form: building it with and without the media folder, adding and
 * clearing trees with buttons, and walking and switching views with keys. Keys sent to the viewer
 * act only when GLCadencer1Progress is called with the frame's time, so each test presses or taps
 * keys and then advances a frame by hand. SetUp makes the temporary folder current, since the
 * media are read from there, and TearDown destroys the form and context before restoring the
 * previous folder.
 */
#include "scene/gl/viewer.h"
#include "scenes/windows/tree_form.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace scenes;

namespace {

class TreeScene : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        previous = std::filesystem::current_path();
        // The media are read from the current folder, as from the program folder.
        std::filesystem::current_path(dir);
        // A Random seeded with 3 makes the tree placements repeat from run to run.
        fakes.random = &random;
        context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
    }
    void TearDown() override
    {
        // The form is built on *context, so it is destroyed first.
        form.reset();
        context.reset();
        std::filesystem::current_path(previous);
        TempFolderTest::TearDown();
    }
    // Copies the media folder from the assets path into the temporary folder, where the form looks
    // for it.
    void WithMedia() { std::filesystem::copy(std::string(VYRE_ASSETS) + "/media", dir / "media"); }
    void Create() { form = std::make_unique<TATreeForm>(*context, platform::FormSpec{"Tree", nullptr, nullptr, 9900}); }
    QString Label(const char* name) const { return form->findChild<QLabel*>(name)->text(); }
    void Click(const char* name) { QTest::mouseClick(form->findChild<QPushButton*>(name), Qt::LeftButton); }

    platform::Random random{3};
    testing_support::FakeServices fakes;
    std::filesystem::path previous;
    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<TATreeForm> form;
};

// Each click adds five trees to the one of each kind present at the start: one object click gives
// 6, two sprite clicks give 11.
TEST_F(TreeScene, StartsWithOneTreeOfEachAndAddsFiveAClick)
{
    WithMedia();
    Create();
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    EXPECT_EQ(form->windowTitle(), "ATreeForm");
    EXPECT_EQ(Label("Tree3dLabel"), "1 3ds Trees");
    EXPECT_EQ(Label("TreeSpriteLabel"), "1 Sprite Trees");
    Click("AddObjectTreesBtn");
    Click("AddSpriteTreesBtn");
    Click("AddSpriteTreesBtn");
    EXPECT_EQ(Label("Tree3dLabel"), "6 3ds Trees");
    EXPECT_EQ(Label("TreeSpriteLabel"), "11 Sprite Trees");

    int meshes = 0, sprites = 0;
    for (const auto& child : form->Trees().Children()) {
        // The two hidden children are the templates the other trees are made from.
        if (!child->visible)
            continue; // the two templates
        // Every placed tree lies within -45 to 44 on x and z.
        EXPECT_GE(child->position.x, -45);
        EXPECT_LE(child->position.x, 44);
        EXPECT_GE(child->position.z, -45);
        EXPECT_LE(child->position.z, 44);
        if (child->Kind() == scene::NodeKind::Sprite) {
            const auto& s = static_cast<const scene::Sprite&>(*child);
            EXPECT_GE(s.width, 1.0);
            EXPECT_LE(s.width, 3.0);
            ++sprites;
        } else {
            const auto& m = static_cast<const scene::Mesh&>(*child);
            EXPECT_TRUE(m.data);
            // Mesh trees get a height scale from 0.025 up to, but not including, 0.05.
            EXPECT_GE(m.scale.y, 0.025);
            EXPECT_LT(m.scale.y, 0.05);
            ++meshes;
        }
    }
    EXPECT_EQ(meshes, 6);
    EXPECT_EQ(sprites, 11);

    Click("ClearAllTreesBtn");
    EXPECT_EQ(Label("Tree3dLabel"), "0 3ds Trees");
    EXPECT_EQ(Label("TreeSpriteLabel"), "0 Sprite Trees");
    // Clearing removes every placed tree but keeps the two hidden templates.
    EXPECT_EQ(form->Trees().Children().size(), 2u); // the templates stay
}

TEST_F(TreeScene, ArrowsWalkAndTurnAndShiftDoublesBoth)
{
    WithMedia();
    Create();
    auto* viewer = form->SceneViewer();
    const scene::Vec3 start = form->Walker().position;
    QTest::keyPress(viewer, Qt::Key_Up);
    // Half a second of walking covers 3 units, 6 a second; with Shift that doubles to 12, so the
    // next half second adds 6, for 9 in all.
    form->GLCadencer1Progress(0.5);
    EXPECT_NEAR(scene::Length(form->Walker().position - start), 3, 1e-9);
    QTest::keyPress(viewer, Qt::Key_Shift);
    form->GLCadencer1Progress(0.5);
    EXPECT_NEAR(scene::Length(form->Walker().position - start), 9, 1e-9);
    EXPECT_NEAR(form->Walker().position.y, start.y, 1e-12); // never climbs
    QTest::keyRelease(viewer, Qt::Key_Up);
    QTest::keyRelease(viewer, Qt::Key_Shift);

    QTest::keyPress(viewer, Qt::Key_Left);
    // Turning for 1.5 seconds gives 90 degrees, 60 degrees a second, so the walker's direction
    // ends up along x.
    form->GLCadencer1Progress(1.5); // 90 degrees to the left
    QTest::keyRelease(viewer, Qt::Key_Left);
    EXPECT_NEAR(form->Walker().Direction().x, 1, 1e-9);

    // F7 and A each take effect only in the frame that follows the press.
    QTest::keyPress(viewer, Qt::Key_F7);
    form->GLCadencer1Progress(0.01);
    QTest::keyRelease(viewer, Qt::Key_F7);
    EXPECT_TRUE(form->ThirdPerson());
    QTest::keyPress(viewer, Qt::Key_A);
    form->GLCadencer1Progress(0.01);
    QTest::keyRelease(viewer, Qt::Key_A);
    EXPECT_TRUE(form->MouseLookOn());
}

// Keys are read once a frame: a key pressed and released between two frames
// still acts once, in the next frame, and not again after it.
TEST_F(TreeScene, AShortTapBetweenTwoFramesActsOnce)
{
    WithMedia();
    Create();
    auto* viewer = form->SceneViewer();

    const scene::Vec3 start = form->Walker().position;
    // keyClick presses and releases before the frame runs; the tap still moves the walker 3 units
    // in the next frame and not at all in the one after.
    QTest::keyClick(viewer, Qt::Key_Up);
    form->GLCadencer1Progress(0.5);
    EXPECT_NEAR(scene::Length(form->Walker().position - start), 3, 1e-9);
    form->GLCadencer1Progress(0.5);
    EXPECT_NEAR(scene::Length(form->Walker().position - start), 3, 1e-9);

    // Shift tapped together with the arrow runs.
    QTest::keyClick(viewer, Qt::Key_Up, Qt::ShiftModifier);
    form->GLCadencer1Progress(0.5);
    EXPECT_NEAR(scene::Length(form->Walker().position - start), 9, 1e-9);

    const struct {
        Qt::Key key;
        bool thirdPerson;
        bool mouseLook;
    } taps[] = {
        {Qt::Key_F7, true, false},
        {Qt::Key_A, true, true},
        {Qt::Key_F8, false, true},
        {Qt::Key_D, false, false},
    };
    for (const auto& tap : taps) {
        QTest::keyClick(viewer, tap.key);
        form->GLCadencer1Progress(0.01);
        EXPECT_EQ(form->ThirdPerson(), tap.thirdPerson) << tap.key;
        EXPECT_EQ(form->MouseLookOn(), tap.mouseLook) << tap.key;
    }

    // The form has to be shown and exposed before Escape can hide it in the next frame.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::keyClick(viewer, Qt::Key_Escape);
    form->GLCadencer1Progress(0.01);
    EXPECT_FALSE(form->isVisible());
}

// Without the media folder each missing file is named in a message, adding trees still works, and
// the viewer still draws a screenshot.
TEST_F(TreeScene, MissingMediaAreNamedAndTheSceneGoesOn)
{
    Create();
    std::string all;
    for (const auto& text : fakes.dialogs.messageTexts())
        all += text + "\n";
    for (const char* name : {"mushroom.3ds", "xtree0.bmp", "clover.jpg"})
        EXPECT_NE(all.find(name), std::string::npos) << name;
    Click("AddObjectTreesBtn");
    EXPECT_EQ(Label("Tree3dLabel"), "6 3ds Trees");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->SceneViewer()->Screenshot(); // draws without the media
    form->close();
}

} // namespace
