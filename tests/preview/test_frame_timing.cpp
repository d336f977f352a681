#include "preview/FrameTiming.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

struct DelayCase {
    std::optional<uint16_t> delayTime;
    int units;
};

TEST(PlayedDelay, RaisesShortDelaysAndDefaultsMissingOnes)
{
    const DelayCase cases[] = {
        {std::nullopt, 10}, {0, 10}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 5}, {100, 100}, {1000, 1000}, {1001, 1001},
        {65535, 65535},
    };
    for (const DelayCase& c : cases)
        EXPECT_EQ(preview::PlayedDelay(c.delayTime), c.units)
            << "delay time " << (c.delayTime ? int(*c.delayTime) : -1);
}

struct WaitCase {
    int delayUnits;
    int speed;     // percent
    int elapsed;   // ms between the start of the previous wait and now
    int lastWait;  // ms the previous wait asked for
    int expected;  // ms
};

// Starts a timer whose previous wait asked for `lastWait` ms and began `elapsed` ms ago.
int waitAfter(const WaitCase& c, uint32_t start = 5000)
{
    preview::FrameTimer timer(c.speed, start);
    if (c.lastWait != 0) {
        // A first cycle with no overrun leaves exactly lastWait as the last wait.
        const int units = c.lastWait * c.speed / 100 / preview::DelayUnitMs;
        EXPECT_EQ(timer.NextWait(units, start), c.lastWait);
    }
    return *timer.NextWait(c.delayUnits, start + uint32_t(c.elapsed));
}

TEST(FrameTimer, WaitsTwelveMillisecondsPerUnitLessHalfTheOverrun)
{
    const WaitCase cases[] = {
        {10, 100, 0, 0, 120},      // delay 0 plays as 10 units
        {3, 100, 0, 0, 36},        // delay 1 or 2 plays as 3 units
        {5, 100, 0, 0, 60},
        {100, 100, 0, 0, 1200},
        {5, 100, 60, 60, 60},      // the previous wait took exactly its time: no overrun
        {5, 100, 70, 60, 55},      // 10 ms spent outside the wait: 5 come off
        {5, 100, 71, 60, 55},      // halves are truncated towards zero
        {5, 100, 57, 60, 61},      // a wait that ended 3 ms early: -1 (not -2) comes off
        {5, 100, 400, 60, -110},   // a long overrun leaves nothing to wait
        {5, 50, 0, 0, 120},        // half speed waits twice as long
        {5, 200, 0, 0, 30},
        {3, 70, 0, 0, 51},         // 36 * 100 / 70 = 51.43
        {3, 80, 0, 0, 45},         // 45 exactly
        {1, 96, 0, 0, 13},         // 12.5 rounds away from zero
        {5, 200, 130, 120, 28},    // the speed scales the overrun too: (60 - 5) * 100 / 200 = 27.5
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "units " << c.delayUnits << " speed " << c.speed << " elapsed "
                                        << c.elapsed << " last wait " << c.lastWait);
        EXPECT_EQ(waitAfter(c), c.expected);
    }
}

TEST(FrameTimer, ElapsedTimeIsRightAcrossTheClockWrap)
{
    const WaitCase c{5, 100, 70, 60, 55};
    // The previous wait started 30 ms before the 32-bit clock wrapped, now is 40 ms after it.
    EXPECT_EQ(waitAfter(c, UINT32_MAX - 29), 55);
    EXPECT_EQ(waitAfter(c, UINT32_MAX), 55);
}

TEST(FrameTimer, SpeedZeroWaitsUntilWokenAndNegativeSpeedNeverWaits)
{
    preview::FrameTimer stopped(0, 0);
    EXPECT_EQ(stopped.NextWait(5, 10), std::nullopt);
    preview::FrameTimer backwards(-100, 0);
    EXPECT_EQ(backwards.NextWait(5, 10), 0);
}

TEST(FrameTimer, AnEarlyWakeUpForgetsTheLastWait)
{
    preview::FrameTimer timer(100, 0);
    ASSERT_EQ(timer.NextWait(100, 0), 1200);
    // Woken 10 ms into the 1200 ms wait; the next cycle spends 20 ms outside its wait.
    timer.Woken(10);
    EXPECT_EQ(timer.NextWait(5, 30), 50);
}

TEST(FrameTimer, AWaitWithoutPauseStillCountsAsTheLastWait)
{
    preview::FrameTimer timer(100, 0);
    ASSERT_EQ(timer.NextWait(5, 0), 60);
    ASSERT_EQ(timer.NextWait(3, 200), 36 - 70);  // 140 ms overrun: no pause, last wait -34
    // 10 ms later: (10 - -34) / 2 = 22 comes off.
    EXPECT_EQ(timer.NextWait(5, 210), 38);
}

} // namespace
