/*
 * Drives the film recorder the way a run would, using fake services, a temporary folder, and a
 * generation count and clock moved by hand. The fixture's Record queues a save-dialog answer and
 * clicks the record button. Run then calls RunBegun, the hooks returned by Watch once per
 * generation, and RunEnded. The tests can then count the frames written and check the button and
 * recording state.
 */
#include "platform/qt/film_recorder.h"
#include "support/fakes.h"
#include "support/film_decode.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using platform::FilmRecorder;
using testing_support::DecodeFilm;

// A window's picture (one colour a generation) and its generation count.
class FilmRecorderTest : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        services = std::make_unique<platform::Services>(fakes.services());
        recorder = std::make_unique<FilmRecorder>(
            *services,
            [this] {
                // The hue moves 40 degrees a generation, so frames taken at different generations
                // differ in colour.
                QImage image(40, 30, QImage::Format_RGB32);
                image.fill(QColor::fromHsv(int(generation * 40 % 360), 255, 255));
                return image;
            },
            [this] { return generation; });
        recorder->show();
    }
    // Ticks Record and answers its dialog with `name` in the test's folder.
    void Record(const std::string& name)
    {
        // Queued before the click, since the click opens the save dialog, which the fake services
        // answer with the next queued name.
        fakes.dialogs.saveAnswers.push_back((dir / name).string());
        QTest::mouseClick(recorder->Button(), Qt::LeftButton);
    }
    // A run of `generations` generations through the recorder's hooks, a
    // display every `displayMs` milliseconds of the fake clock.
    void Run(int generations, int displayMs = 16)
    {
        recorder->RunBegun();
        const platform::RunHooks hooks = recorder->Watch({});
        for (int i = 0; i < generations; ++i) {
            ++generation;
            // Advancing the fake clock before Display is what lets a frame-rate limit see time
            // pass between displays.
            fakes.clock.now += displayMs;
            hooks.Display();
            hooks.AfterGeneration();
        }
        recorder->RunEnded();
    }

    testing_support::FakeServices fakes;
    std::unique_ptr<platform::Services> services;
    std::unique_ptr<FilmRecorder> recorder;
    int64_t generation = 0;
};

TEST_F(FilmRecorderTest, EveryNGenerationsFilmsTheStartEveryNthAndTheLast)
{
    recorder->EveryBox()->setValue(3);
    Record("run.mp4");
    EXPECT_TRUE(recorder->Armed());
    EXPECT_TRUE(recorder->Button()->isChecked());
    Run(10); // the start, 3, 6, 9 and 10
    EXPECT_FALSE(recorder->Recording());
    EXPECT_FALSE(recorder->Button()->isChecked()); // the run's end closes the film
    const auto film = DecodeFilm((dir / "run.mp4").string());
    // The film keeps the picture's own size, 40 by 30.
    EXPECT_EQ(film.frames, 5);
    EXPECT_EQ(film.width, 40);
    EXPECT_EQ(film.height, 30);
}

TEST_F(FilmRecorderTest, DisplayRateTakesAtMostTheFilmsFrameRate)
{
    Record("frames");
    // Displays every 10 ms: a frame every 40 ms at most, 25 a second.
    Run(100, 10);
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "frames"))
        pictures += entry.is_regular_file();
    // 100 displays 10 ms apart span one second of fake clock, so about 25 pictures, with a little
    // room either way.
    EXPECT_GE(pictures, 24);
    EXPECT_LE(pictures, 28);
}

TEST_F(FilmRecorderTest, RecordTickedDuringARunFilmsFromThenAndUntickingCloses)
{
    recorder->RunBegun();
    const platform::RunHooks hooks = recorder->Watch({});
    recorder->EveryBox()->setValue(1);
    // Set before Record, so filming starts at generation 5, in the middle of a run.
    generation = 5;
    Record("late.mp4");
    EXPECT_TRUE(recorder->Recording());
    for (int i = 0; i < 4; ++i) {
        ++generation;
        hooks.AfterGeneration();
    }
    QTest::mouseClick(recorder->Button(), Qt::LeftButton); // off
    EXPECT_FALSE(recorder->Recording());
    // One frame when Record was ticked at generation 5, plus one after each of the four
    // generations with every 1, gives 5.
    EXPECT_EQ(DecodeFilm((dir / "late.mp4").string()).frames, 5);
    recorder->RunEnded();
}

TEST_F(FilmRecorderTest, ANameThatCannotBeWrittenIsRefusedAtOnceAndCancelDoesNothing)
{
    {
        // A plain file here makes plain.txt/run.mp4 a path under a file, which cannot be created.
        std::ofstream(dir / "plain.txt") << "x";
    }
    Record("plain.txt/run.mp4");
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_NE(fakes.dialogs.messages[0].text.find("cannot write the film"), std::string::npos);
    EXPECT_FALSE(recorder->Button()->isChecked());
    EXPECT_FALSE(recorder->Armed());

    // An empty answer is the dialog cancelled: no message is added and nothing is armed.
    fakes.dialogs.saveAnswers.push_back(std::nullopt);
    QTest::mouseClick(recorder->Button(), Qt::LeftButton);
    EXPECT_FALSE(recorder->Button()->isChecked());
    EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
    Run(3); // nothing is filmed
    EXPECT_TRUE(std::filesystem::is_empty(dir) || !std::filesystem::exists(dir / "run.mp4"));
}

} // namespace
