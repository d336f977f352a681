/*
 * Passes wake-ups between threads as a flag under a mutex, kept until a wait takes it.
 */
#include "preview/WakeUpEvent.h"

#include <chrono>

namespace preview {

void WakeUpEvent::Signal()
{
    {
        std::lock_guard guard(lock_);
        set_ = true;
    }
    signalled_.notify_one();
}

bool WakeUpEvent::Wait(std::optional<int> ms)
{
    std::unique_lock guard(lock_);
    const auto isSet = [this] { return set_; };
    if (!ms)
        signalled_.wait(guard, isSet);
    else if (*ms > 0)
        signalled_.wait_for(guard, std::chrono::milliseconds(*ms), isSet);
    const bool woken = set_;
    // Signals sent before this point merge: two release one wait.
    set_ = false;
    return woken;
}

} // namespace preview
