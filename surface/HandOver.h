#pragma once
#include <functional>

namespace surface {

// Synchronous hand-over of calls from worker threads to the user-interface thread.
// A worker that calls SendToUiThread blocks until the UI thread has run the call, either from
// its event loop or from ServePendingHandOvers (which the UI thread calls while it waits for
// workers, so a worker blocked here can always finish). Called on the UI thread it runs at once.
void SendToUiThread(const std::function<void()>& call);

// Runs every pending hand-over on the calling (UI) thread; true if it ran any.
bool ServePendingHandOvers();

} // namespace surface
