#include "main/frame_timing.h"

#include <gtest/gtest.h>

namespace quorbel::main {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(FrameTiming, ElapsedNeverNegative) {
    const Clock::time_point t0{std::chrono::seconds(100)};
    EXPECT_EQ(elapsed_between(t0, t0 + 5ms), 5ms);
    EXPECT_EQ(elapsed_between(t0 + 5ms, t0), 0ns);
}

TEST(FrameTiming, RepaintDueStrictlyAfterTheDebounce) {
    EXPECT_FALSE(repaint_due(true, true, 90ms));
    EXPECT_TRUE(repaint_due(true, true, 90ms + 1ns));
    EXPECT_TRUE(repaint_due(true, true, 1s));
    EXPECT_FALSE(repaint_due(false, true, 1s));
    EXPECT_FALSE(repaint_due(true, false, 1s));
}

// Frames come every 60 ms while a change waits; three changes 30 ms apart
// start one paint, at the first frame more than 90 ms after the last.
TEST(FrameTiming, BurstOfChangesPaintsOnce) {
    const Clock::time_point t0{std::chrono::seconds(1)};
    Clock::time_point changed_at = t0;
    bool dirty = false;
    std::vector<Clock::time_point> paints;
    const Clock::time_point changes[] = {t0, t0 + 30ms, t0 + 60ms};
    std::size_t next_change = 0;
    for (auto now = t0; now < t0 + 400ms; now += 10ms) {
        if (next_change < std::size(changes) && now == changes[next_change]) {
            dirty = true;
            changed_at = now;
            ++next_change;
        }
        // A frame every 60 ms from the first change on.
        if ((now - t0) % 60ms != 0ms) continue;
        if (repaint_due(dirty, true, elapsed_between(changed_at, now))) {
            paints.push_back(now);
            dirty = false;
        }
    }
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0], t0 + 180ms);  // 120 ms is exactly 60 ms after the last change
}

TEST(FrameTiming, BusyFramesOnlyWhileSomethingCanChange) {
    EXPECT_TRUE(wants_busy_frames(true, false, false));
    EXPECT_TRUE(wants_busy_frames(false, true, true));
    // A change with nothing to repaint does not keep the window spinning.
    EXPECT_FALSE(wants_busy_frames(false, true, false));
    EXPECT_FALSE(wants_busy_frames(false, false, true));
}

TEST(FrameTiming, ToastDrawnAtNineSecondsAndGoneJustAfter) {
    EXPECT_FALSE(toast_expired(9s));
    EXPECT_TRUE(toast_expired(9s + 1ns));
}

}  // namespace
}  // namespace quorbel::main
