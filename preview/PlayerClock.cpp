/*
 * Backs the player's clock with the machine's monotonic clock and the event's own wait.
 */
#include "preview/PlayerClock.h"

#include <chrono>

namespace preview {

namespace {

class SystemClock final : public PlayerClock {
public:
    uint32_t Milliseconds() override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // Narrowing keeps the low 32 bits, so unsigned differences stay right across the wrap.
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }

    bool Wait(WakeUpEvent& event, std::optional<int> ms) override { return event.Wait(ms); }
};

} // namespace

std::shared_ptr<PlayerClock> SystemPlayerClock()
{
    return std::make_shared<SystemClock>();
}

} // namespace preview
