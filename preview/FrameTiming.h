#pragma once
#include <cstdint>
#include <optional>

namespace preview {

// Frame timing of the animation player: delays in units, waits in milliseconds.

inline constexpr int DelayUnitMs = 12;     // each unit of a frame's delay plays as 12 ms, not 10
inline constexpr int DefaultDelay = 10;    // units, for a frame without control extension or with delay 0
inline constexpr int MinimumDelay = 3;     // units; smaller non-zero delays are raised to it

// Units a frame is shown for, from its control extension's delay time (none: no extension).
int PlayedDelay(std::optional<uint16_t> delayTime);

// Wait arithmetic between frames. Half of the time each cycle spent outside its wait (drawing,
// notifications, building pictures) comes off the next wait, so that time does not add up.
class FrameTimer {
public:
    FrameTimer(int speedPercent, uint32_t now);  // speed in percent; now from the wrapping ms clock

    // Milliseconds to wait, measured at `now`, before a frame that follows one of `delayUnits`
    // units; 0 or less means no pause, none means until woken (speed 0).
    std::optional<int> NextWait(int delayUnits, uint32_t now);
    // The wait ended early on the wake-up event at `now`.
    void Woken(uint32_t now);

private:
    int speed_;          // percent
    uint32_t lastTime_;  // ms clock at the start of the last wait
    int64_t lastWait_;   // ms asked for by the last wait
};

} // namespace preview
