#include "app/widgets/Panel.h"

#include <QPainter>

namespace app {

Panel::Panel(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void Panel::SetClient(QWidget* client)
{
    client_ = client;
    client_->setGeometry(contentsRect());
}

void Panel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

void Panel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (client_)
        client_->setGeometry(contentsRect());
}

} // namespace app
