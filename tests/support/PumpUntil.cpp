/*
 * Polls a condition while running the Qt events and hand-overs it may be waiting for.
 */
#include "support/PumpUntil.h"

#include "uithread/HandOver.h"

#include <QCoreApplication>

#include <thread>

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // zero limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        if (!uithread::ServePendingHandOvers())
            std::this_thread::yield();
    }
    return true;
}
