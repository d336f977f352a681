#include "app/widgets/StatusBar.h"

#include <QEvent>

namespace app {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {}

void StatusBar::WatchHints(QWidget* root)
{
    root_ = root;
    root->installEventFilter(this);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->installEventFilter(this);
}

QString StatusBar::HintOf(const QWidget* widget) const
{
    for (; widget; widget = widget->parentWidget()) {
        if (!widget->statusTip().isEmpty())
            return widget->statusTip();
        if (widget == root_)
            break;
    }
    return {};
}

void StatusBar::ShowHint(const QString& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    SetText(hint);
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a widget puts the mouse on it; leaving one puts it back on the parent, which
    // gets no event of its own. Leaving the root leaves the window.
    if (event->type() == QEvent::Enter)
        ShowHint(HintOf(static_cast<QWidget*>(watched)));
    else if (event->type() == QEvent::Leave)
        ShowHint(watched == root_ ? QString() : HintOf(static_cast<QWidget*>(watched)->parentWidget()));
    return QStatusBar::eventFilter(watched, event);
}

} // namespace app
