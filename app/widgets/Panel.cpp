/*
 * Draws the bevel, the caption and a focus frame around one client widget, which it keeps fitted
 * to the contents area. The client's focus events arrive through an event filter and make the
 * panel repaint its frame.
 */
#include "app/widgets/Panel.h"

#include <QEvent>
#include <QPainter>

namespace app {

Panel::Panel(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

// The client must not be null and should be a child of this panel, as its geometry is set in the
// panel's coordinates.
void Panel::SetClient(QWidget* client)
{
    client_ = client;
    client_->setGeometry(contentsRect());
    client_->installEventFilter(this);
}

void Panel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (client_ && client_->hasFocus()) {
        painter.setPen(palette().color(QPalette::Highlight));
        // A one-pixel outline reaches one pixel past the rectangle's size: for a panel 100 wide,
        // width 99 draws columns 0 to 99.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::WindowText));
    }
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

void Panel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (client_)
        client_->setGeometry(contentsRect());
}

bool Panel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The focus event is only observed; the base class's answer lets it go on to the client.
    return QFrame::eventFilter(watched, event);
}

} // namespace app
