#pragma once
#include <QString>

namespace app {

// The standard error box: the message, the application's name as its title, one OK button.
// Returns when the user closes it.
void ShowErrorBox(const QString& message);

} // namespace app
