#include "preview/PlayerClock.h"

#include <chrono>

namespace {

class SystemClock final : public TPlayerClock {
public:
    uint32_t Milliseconds() override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }

    bool Wait(TWakeUpEvent& event, std::optional<int> ms) override { return event.Wait(ms); }
};

} // namespace

std::shared_ptr<TPlayerClock> SystemPlayerClock()
{
    return std::make_shared<SystemClock>();
}
