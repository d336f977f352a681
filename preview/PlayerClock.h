#pragma once
#include "preview/WakeUpEvent.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace preview {

// Time as the player sees it. Tests put in their own clock to check ordering and timing without
// sleeping; the player calls it from its own thread.
class PlayerClock {
public:
    virtual ~PlayerClock() = default;
    // Milliseconds since some fixed moment; wraps to 0 after 2^32.
    virtual uint32_t Milliseconds() = 0;
    // Waits on the event for at most `ms` milliseconds (none: until signalled); true when the
    // event ended the wait.
    virtual bool Wait(WakeUpEvent& event, std::optional<int> ms) = 0;
};

// The steady clock of the machine and real waits.
std::shared_ptr<PlayerClock> SystemPlayerClock();

} // namespace preview
