#pragma once

namespace uithread {

// True on the user-interface thread: the thread of the application object. Without one, only
// the main thread can be it, since that is where the application object is created.
bool OnUiThread();

} // namespace uithread
