/*
 * Draws the held picture scaled into the widget. SetPicture installs a picture and ties its change
 * signal to a repaint. Each paint then asks PictureRect for the area at the widget's current size,
 * so a resize needs no stored state.
 */
#include "app/PreviewImage.h"

#include "app/ErrorBox.h"

#include "gif/GIFImage.h"
#include "preview/GIFImageDraw.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace app {

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent) {}

PreviewImage::~PreviewImage() = default;

void PreviewImage::SetPicture(std::unique_ptr<TGIFImage> picture)
{
    std::unique_ptr<TGIFImage> old = std::move(picture_);
    picture_ = std::move(picture);
    if (picture_)
        picture_->OnChange = [this] { update(); };
    old.reset();
    update();
}

QRect PreviewImage::PictureRect() const
{
    // An empty rectangle also stands for a missing picture, so paintEvent returns before
    // dereferencing it.
    if (!picture_ || picture_->ScreenWidth() <= 0 || picture_->ScreenHeight() <= 0)
        return {};
    // An 80 x 16 picture in a 600 x 100 widget gets min(7.5, 6.25) = 6.25 and covers 500 x 100.
    const double scale = std::min(double(width()) / picture_->ScreenWidth(),
                                  double(height()) / picture_->ScreenHeight());
    return QRect(0, 0, int(picture_->ScreenWidth() * scale + 0.5), int(picture_->ScreenHeight() * scale + 0.5));
}

void PreviewImage::paintEvent(QPaintEvent*)
{
    const QRect rect = PictureRect();
    if (rect.isEmpty())
        return;
    QPainter painter(this);
    try {
        Draw(*picture_, painter, rect, SystemPlayerClock(), threadStart_);
    } catch (const EPlayerStart& error) {
        // A modal box may not open inside a paint.
        QTimer::singleShot(0, this, [message = QString::fromUtf8(error.what())] { ShowErrorBox(message); });
    }
}

} // namespace app
