/*
 * Checks that FrameKeys reports, at each TakeFrame, every key held at that moment plus any key
 * pressed since the previous frame even if it was already released, and that Clear drops both
 * kinds. The scripted test replays press, release and frame steps against a fresh FrameKeys for
 * each script.
 */
#include "scenes/frame_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A script of key events and frames: "+U" presses U, "-U" releases it, "|"
// starts a frame; each frame's keys are compared with the next expected set.
struct Script {
    const char* what;
    std::vector<std::string> steps;
    std::vector<std::set<int>> frames;
};

// In "released and pressed again" the first frame sees U held, the second sees the new press, and
// the third sees U still held, giving {U}, {U}, {U}.
TEST(FrameKeys, ATapBetweenTwoFramesCountsOnceAndAHeldKeyEveryFrame)
{
    const int U = 'U', S = 'S';
    const Script scripts[] = {
        {"a tap between frames", {"+U", "-U", "|", "|"}, {{U}, {}}},
        {"held over frames", {"+U", "|", "|", "-U", "|"}, {{U}, {U}, {}}},
        {"released just before a frame", {"+U", "|", "-U", "|"}, {{U}, {}}},
        {"two taps between frames", {"+U", "-U", "+U", "-U", "|", "|"}, {{U}, {}}},
        {"released and pressed again", {"+U", "|", "-U", "+U", "|", "|"}, {{U}, {U}, {U}}},
        {"a tap while another is held", {"+S", "|", "+U", "-U", "|", "-S", "|"}, {{S}, {S, U}, {}}},
        {"a release with no press", {"-U", "|"}, {{}}},
    };
    for (const Script& script : scripts) {
        scenes::FrameKeys keys;
        std::size_t frame = 0;
        for (const std::string& step : script.steps) {
            if (step == "|") {
                // Stops the script if it has more frame steps than expected sets, so frames[frame]
                // is never read past its end.
                ASSERT_LT(frame, script.frames.size()) << script.what;
                EXPECT_EQ(keys.TakeFrame(), script.frames[frame]) << script.what << ", frame " << frame;
                ++frame;
            } else if (step[0] == '+') {
                // step[1] is the key character, passed on as its int code, matching U and S above.
                keys.Press(step[1]);
            } else {
                keys.Release(step[1]);
            }
        }
        // Fails a script that has fewer frame steps than expected sets.
        EXPECT_EQ(frame, script.frames.size()) << script.what;
    }
}

TEST(FrameKeys, ClearForgetsHeldKeysAndTaps)
{
    scenes::FrameKeys keys;
    keys.Press('U');
    keys.Press('T');
    keys.Release('T');
    keys.Clear();
    EXPECT_TRUE(keys.TakeFrame().empty());
}

} // namespace
