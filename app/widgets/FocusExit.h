#pragma once
#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace app {

// Whether losing the focus means the user left the control for another control of the same
// window. Opening the control's own drop-down list moves the focus into the list's window and
// switching to another program leaves the window: neither is an exit.
inline bool LeavesControl(const QWidget& control, const QFocusEvent& event)
{
    if (event.reason() == Qt::PopupFocusReason || event.reason() == Qt::ActiveWindowFocusReason)
        return false;
    const QWidget* next = QApplication::focusWidget();
    return next && next != &control && next->window() == control.window();
}

} // namespace app
