/*
 * Wraps Qt's event delivery in a try block: an escaping std::exception is shown and the event
 * reported as unhandled.
 */
#include "app/Application.h"

#include "app/widgets/ErrorBox.h"

#include <exception>

namespace app {

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace app
