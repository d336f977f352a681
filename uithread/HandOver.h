#pragma once
#include <functional>

namespace uithread {

// Hand-over of calls from worker threads to the user-interface thread. Calls run on the UI thread
// one at a time, in the order they were handed over, either from its event loop (also a modal
// box's loop) or from ServePendingHandOvers, which the UI thread calls while it waits for workers,
// so a worker blocked in a hand-over can always finish. On the UI thread, or when there is no
// application object, calls run at once.

// Blocks until the UI thread has run `call`; an exception the call throws is thrown again here.
void SendToUiThread(const std::function<void()>& call);

// Queues `call` behind every earlier hand-over and returns at once; for work that must follow a
// worker's last hand-over without the worker waiting for it.
void PostToUiThread(std::function<void()> call);

// Runs the hand-overs pending at the call when called on the UI thread; true if it ran any.
// Those handed over meanwhile wait for the next call, so a busy worker cannot keep the UI thread
// here. Elsewhere it runs nothing and answers false.
bool ServePendingHandOvers();

} // namespace uithread
