#include "preview/NearestScale.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr QRgb Under = 0xff0a141e;  // the canvas

// A picture of distinct pixels, so that every wrong pick shows.
QImage Numbered(QSize size, QImage::Format format)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * 7 + y * 11) % 256));
    return format == QImage::Format_Indexed8 ? picture.convertToFormat(format, Qt::ThresholdDither)
                                              : picture.convertToFormat(format);
}

// Every third pixel of each row is transparent: a set bit of the 1-bit mask.
QImage Mask(QSize size)
{
    QImage mask(size, QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            mask.setPixel(x, y, (x + y) % 3 == 0 ? 1 : 0);
    return mask;
}

QImage Canvas(QSize size)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Under);
    return canvas;
}

// How the preview drew before: the painter's own scaling, smoothing off, the mask as alpha.
QImage PainterScaled(QSize canvasSize, const QRect& rect, const QImage& picture, const QImage* mask)
{
    QImage shown = picture;
    if (mask) {
        QImage alpha = mask->convertToFormat(QImage::Format_Grayscale8);
        alpha.invertPixels();
        shown = shown.convertToFormat(QImage::Format_ARGB32);
        shown.setAlphaChannel(alpha);
    }
    QImage canvas = Canvas(canvasSize);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect, shown);
    return canvas;
}

QImage OurScaled(QSize canvasSize, const QRect& rect, const QImage& picture, const QImage* mask)
{
    QImage canvas = Canvas(canvasSize);
    QPainter painter(&canvas);
    preview::DrawNearest(painter, rect, picture, mask);
    return canvas;
}

void ExpectPainterPixels(const std::vector<QSize>& pictures, const std::vector<QSize>& targets,
                         const std::vector<QImage::Format>& formats)
{
    for (const QSize picture : pictures)
        for (const QSize target : targets)
            for (const QImage::Format format : formats)
                for (const bool masked : {false, true}) {
                    const QImage source = Numbered(picture, format);
                    const QImage mask = Mask(picture);
                    const QImage* m = masked ? &mask : nullptr;
                    const QSize canvas = target + QSize(5, 3);
                    const QRect rect(QPoint(2, 1), target);
                    ASSERT_EQ(OurScaled(canvas, rect, source, m), PainterScaled(canvas, rect, source, m))
                        << picture.width() << "x" << picture.height() << " on " << target.width() << "x"
                        << target.height() << " format " << int(format) << (masked ? " masked" : "");
                }
}

// Sign sizes from one panel to the largest, shown at sizes a window gives them, up and down,
// with ratios that land on exact pixel edges (4 over 6) and ones that never do.
const std::vector<QSize> Signs = {{1, 1}, {2, 1}, {3, 5}, {4, 2}, {8, 8}, {8, 40}, {32, 8}, {160, 40}};

TEST(NearestScale, PicksThePixelsThePainterPicked)
{
    // The player's picture and the LED look's sign picture are 32-bit: every size as before.
    ExpectPainterPixels(Signs,
                        {{1, 1}, {3, 7}, {6, 6}, {7, 3}, {13, 29}, {64, 16}, {100, 100}, {333, 77}, {640, 160},
                         {727, 181}, {1920, 480}},
                        {QImage::Format_RGB32});
    // A still frame is indexed and may have a mask. The painter scaled those in floating point
    // and rounded a position lying within 1/65536 of a pixel edge the other way in a few
    // stretches several hundred times the frame (about 2 pixels in 100,000 over 640 pixels
    // wide); up to there the pixels are the same.
    ExpectPainterPixels(Signs, {{1, 1}, {3, 7}, {6, 6}, {7, 3}, {13, 29}, {64, 16}, {100, 100}, {333, 77}},
                        {QImage::Format_Indexed8, QImage::Format_RGB888});
}

TEST(NearestScale, SourcesStepEvenlyAndStayInside)
{
    struct Case {
        int source, target;
        std::vector<int> sources;
    };
    for (const Case& c : {Case{2, 8, {0, 0, 0, 0, 1, 1, 1, 1}}, Case{4, 6, {0, 0, 1, 2, 2, 3}},
                          Case{5, 2, {1, 3}}, Case{1, 3, {0, 0, 0}}, Case{3, 0, {}}})
        EXPECT_EQ(preview::NearestSources(c.source, c.target), c.sources) << c.source << " over " << c.target;
}

TEST(NearestScale, AnEmptyPictureOrAreaDrawsNothing)
{
    EXPECT_EQ(OurScaled({4, 4}, QRect(0, 0, 0, 4), Numbered({2, 2}, QImage::Format_RGB32), nullptr), Canvas({4, 4}));
    EXPECT_EQ(OurScaled({4, 4}, QRect(0, 0, 4, 4), QImage(), nullptr), Canvas({4, 4}));
}

} // namespace
