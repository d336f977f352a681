#include "preview/GIFImageDraw.h"

#include "preview/FrameRect.h"
#include "preview/GIFPainter.h"
#include "preview/NearestScale.h"
#include "uithread/HandOver.h"

#include <QImage>

#include <algorithm>
#include <thread>
#include <vector>

namespace preview {

namespace {

// The images whose draw is in progress on this (the UI) thread: the drawing flag of each.
thread_local std::vector<const gif::TGIFImage*> drawing;

class DrawingFlag {
public:
    explicit DrawingFlag(const gif::TGIFImage& image) : image_(image)
    {
        set_ = std::find(drawing.begin(), drawing.end(), &image_) == drawing.end();
        if (set_)
            drawing.push_back(&image_);
    }
    ~DrawingFlag()
    {
        if (set_)
            drawing.erase(std::find(drawing.begin(), drawing.end(), &image_));
    }
    DrawingFlag(const DrawingFlag&) = delete;
    DrawingFlag& operator=(const DrawingFlag&) = delete;

    // False when the image was already drawing.
    explicit operator bool() const { return set_; }

private:
    const gif::TGIFImage& image_;
    bool set_;
};

surface::Rect halfOpen(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void drawStill(gif::TGIFImage& image, QPainter& painter, const QRect& rect)
{
    const int index = image.FixedFrame >= 0 && image.FixedFrame < image.FrameCount() ? image.FixedFrame : 0;
    gif::TGIFSubImage& frame = image.FrameAt(index);
    const surface::Bitmap* picture = frame.GetBitmap();
    if (!picture)
        return;
    const bool transparent = frame.Transparent() && frame.Mask() && (image.PaintFlags & gif::GIFPaint::Transparent);
    const surface::Rect area = ScaledFrameRect(image, frame, halfOpen(rect));
    DrawNearest(painter, QRect(area.left, area.top, area.Width(), area.Height()), picture->Image(),
                transparent ? &frame.Mask()->Image() : nullptr);
}

// What lies under the image, when the painter's device can be read back.
void copyBackground(QPainter& painter, const QRect& rect, surface::Bitmap& picture)
{
    QPaintDevice* device = painter.device();
    if (rect.isEmpty() || device == nullptr || device->devType() != QInternal::Image)
        return;
    const surface::Bitmap under = surface::Bitmap::FromImage(*static_cast<QImage*>(device));
    picture.CopyRect({0, 0, picture.Width(), picture.Height()}, under, halfOpen(rect));
}

// Serves the player's hand-overs until it has drawn its first frame, has been stopped or has
// ended, so the first draw already shows a frame.
void waitForFirstFrame(gif::TGIFImage& image, const TGIFPainter& player)
{
    // While the player is listed it has not ended, and it ends only on this thread.
    while (image.HasPainter(player) && !player.Started() && !player.Terminated()) {
        if (!uithread::ServePendingHandOvers())
            std::this_thread::yield();
    }
}

} // namespace

void Draw(gif::TGIFImage& image, QPainter& painter, const QRect& rect, std::shared_ptr<PlayerClock> clock,
          const ThreadStart& start)
{
    const DrawingFlag flag(image);
    if (!flag || image.Empty())
        return;
    if (image.FrameCount() == 1 || !(image.PaintFlags & gif::GIFPaint::Animate)) {
        drawStill(image, painter, rect);
        return;
    }
    if (!image.CachedBitmap()) {
        image.StopDrawPainter();
        surface::Bitmap& picture = image.EnsureCachedBitmap();
        if (picture.IsEmpty())
            return;
        copyBackground(painter, rect, picture);
        try {
            waitForFirstFrame(image, TGIFPainter::Start(image, picture, std::move(clock), start));
        } catch (const PlayerStartError&) {
            image.PaintFlags &= uint16_t(~gif::GIFPaint::Animate);
            image.DropCachedBitmap();
            drawStill(image, painter, rect);
            throw;
        }
    }
    if (const surface::Bitmap* picture = image.CachedBitmap())
        DrawNearest(painter, rect, picture->Image());
}

} // namespace preview
