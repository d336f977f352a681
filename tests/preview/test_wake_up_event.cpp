/*
 * Checks an event that one thread waits on and another signals. A signal stays pending until one
 * wait takes it, and a limit in milliseconds ends a wait without one.
 */
#include "preview/WakeUpEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(WakeUpEvent, ASignalGivenBeforeTheWaitEndsItAtOnceAndIsUsedUp)
{
    preview::WakeUpEvent event;
    event.Signal();
    event.Signal();  // signals do not add up
    EXPECT_TRUE(event.Wait(60'000));
    EXPECT_FALSE(event.Wait(0));
}

TEST(WakeUpEvent, AWaitRunsOutWithoutASignal)
{
    preview::WakeUpEvent event;
    EXPECT_FALSE(event.Wait(0));
    // A negative limit counts as already over; waiting without limit is asked for with
    // std::nullopt.
    EXPECT_FALSE(event.Wait(-5));
    EXPECT_FALSE(event.Wait(1));
}

TEST(WakeUpEvent, ASignalFromAnotherThreadEndsAWaitWithoutLimit)
{
    preview::WakeUpEvent event;
    std::atomic<bool> woken{false};
    std::thread waiter([&] { woken = event.Wait(std::nullopt); });
    // The waiter may not have reached Wait yet; the pending signal makes either order work.
    event.Signal();
    waiter.join();
    EXPECT_TRUE(woken);
    EXPECT_FALSE(event.Wait(0));
}

TEST(WakeUpEvent, ASignalFromAnotherThreadEndsALongTimedWait)
{
    preview::WakeUpEvent event;
    std::atomic<bool> woken{false};
    std::thread waiter([&] { woken = event.Wait(600'000); });
    event.Signal();
    waiter.join();  // would take ten minutes if the signal were lost
    EXPECT_TRUE(woken);
}

} // namespace
