#include "flock3d/frame_cadence.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <string>

using flock3d::FrameCadence;

// A ticker loop on a faked clock: each tick makes a frame that takes `stepMs`
// and draws it when the cadence says so, which takes `drawMs` and then
// `queuedMs` more in the event loop before the next tick. Over ten
// seconds, drawing never takes more than a third of the time, every frame is
// drawn when both are fast, and no picture waits much longer than the
// cadence allows.
TEST(FrameCadence, DrawingShareStaysBoundedWhateverTheSpeeds)
{
    struct Case {
        int stepMs;
        int drawMs;
        bool everyFrameDrawn;
        int queuedMs = 0;
    };
    const Case cases[] = {
        {1, 2, false},     // engine and screen fast: display rate
        {1, 40, false},    // a slow screen: a picture every 80 ms
        {2, 200, false},   // a very slow screen
        {30, 5, true},     // a slow engine: every frame drawn
        {30, 30, false},   // both slow: every other frame
        {100, 40, true},   // a slower engine than twice the drawing
        {17, 0, true},     // drawing that costs nothing
        {1, 5, false, 30}, // most of a picture's cost comes after it returns
        {40, 5, true, 10}, // a slow engine still sees every frame
    };
    for (const Case& c : cases) {
        const std::string label = "step " + std::to_string(c.stepMs) + " draw " + std::to_string(c.drawMs) +
                                  " queued " + std::to_string(c.queuedMs);
        testing_support::InstantClock clock;
        FrameCadence cadence(clock);
        cadence.Restart();
        int64_t drawing = 0, frames = 0, drawn = 0, longestWait = 0, lastPicture = 0;
        bool queued = false;
        while (clock.now < 10000) {
            if (queued) {
                clock.sleep(c.queuedMs);
                cadence.Queued(c.queuedMs);
                lastPicture = clock.now;
                queued = false;
            }
            clock.sleep(c.stepMs);
            ++frames;
            if (cadence.Due()) {
                const int64_t start = clock.now;
                clock.sleep(c.drawMs);
                cadence.Drawn(start);
                drawing += c.drawMs + c.queuedMs;
                queued = c.queuedMs > 0;
                ++drawn;
                longestWait = std::max(longestWait, start - lastPicture);
                lastPicture = clock.now;
            }
        }
        const int64_t cost = c.drawMs + c.queuedMs;
        EXPECT_LE(drawing * 3, clock.now + 3 * cost) << label; // a third, give or take the last picture
        EXPECT_GT(drawn, 0) << label;
        if (c.everyFrameDrawn) {
            EXPECT_EQ(drawn, frames) << label;
        }
        // A picture comes at most one frame after it is due.
        EXPECT_LE(longestWait, std::max<int64_t>(16, 2 * cost) + c.stepMs) << label;
        if (c.stepMs < 16 && cost < 8) {
            EXPECT_GE(drawn * 16 * 2, clock.now) << label; // about display rate
        }
    }
}

// A flight that begins draws its first frame at once, whatever the last
// picture of the flight before cost.
TEST(FrameCadence, RestartMakesThePictureDueAtOnce)
{
    testing_support::InstantClock clock;
    FrameCadence cadence(clock);
    clock.now = 1000;
    cadence.Drawn(500); // a picture of half a second
    EXPECT_EQ(cadence.GapMs(), 1000);
    clock.sleep(10);
    EXPECT_FALSE(cadence.Due());
    cadence.Restart();
    EXPECT_TRUE(cadence.Due());
}
