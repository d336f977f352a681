#pragma once
#include <QString>

#include <functional>

namespace app {

class TMainForm;

// Starts the window: the application object from argc and argv, the form shown, the list file
// opened when one is named (null: none); returns when the window closes. shown, when given, is
// called with the form once it is shown, before the first event is handled. argc must outlive
// the call.
int RunWindow(int& argc, char** argv, const QString* listFile,
              const std::function<void(TMainForm&)>& shown = nullptr);

} // namespace app
