/*
 * Turns a frame's delay into a wait, remembering when the last wait began and how long it was
 * meant to be.
 */
#include "preview/FrameTiming.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace preview {

int PlayedDelay(std::optional<uint16_t> delayTime)
{
    if (!delayTime || *delayTime == 0)
        return DefaultDelay;
    return std::max<int>(*delayTime, MinimumDelay);
}

FrameTimer::FrameTimer(int speedPercent, uint32_t now) : speed_(speedPercent), lastTime_(now), lastWait_(0) {}

std::optional<int> FrameTimer::NextWait(int delayUnits, uint32_t now)
{
    std::optional<int> wait = 0;
    if (speed_ > 0) {
        // Unsigned subtraction stays right across the clock's wrap after 2^32 ms.
        const int64_t elapsed = uint32_t(now - lastTime_);
        // If the last wait of 120 ms took 150, this is 15, and a delay of 10 units then waits 105
        // ms at 100 percent, 53 at 200.
        const int64_t overrun = (elapsed - lastWait_) / 2;
        const int64_t scaled = std::llround(double(int64_t(delayUnits) * DelayUnitMs - overrun) * 100.0 / speed_);
        wait = int(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
        // Kept even when negative, so that time still owed enters the next overrun.
        lastWait_ = *wait;
    } else if (speed_ == 0) {
        wait.reset();
    }
    lastTime_ = now;
    return wait;
}

void FrameTimer::Woken(uint32_t now)
{
    lastWait_ = 0;
    lastTime_ = now;
}

} // namespace preview
