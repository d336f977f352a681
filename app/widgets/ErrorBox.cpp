/*
 * Shows a modal error box over the active window, or without a parent when there is none.
 */
#include "app/widgets/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

namespace app {

void ShowErrorBox(const QString& message)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message);
}

} // namespace app
