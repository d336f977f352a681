#pragma once
#include <condition_variable>
#include <mutex>
#include <optional>

namespace preview {

// Auto-reset event: one Signal releases one wait (or the next one), then the event is clear again.
class WakeUpEvent {
public:
    void Signal();
    // Waits until signalled or `ms` milliseconds have passed (none: no time limit); true when
    // signalled. ms <= 0 only takes a pending signal.
    bool Wait(std::optional<int> ms);

private:
    std::mutex lock_;
    std::condition_variable signalled_;
    bool set_ = false;  // guarded by lock_
};

} // namespace preview
