#pragma once
#include <chrono>
#include <functional>

// Serves the UI-thread hand-overs and the event loop until done() holds; false when the limit
// passed first.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
