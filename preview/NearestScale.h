#pragma once
#include <QImage>
#include <QPainter>
#include <QRect>

#include <vector>

namespace preview {

// The source position each of `targetSize` positions shows when `sourceSize` positions are
// stretched over them, nearest neighbour, picking exactly the pixels the painter's own
// nearest-neighbour scaling picks (16.16 fixed-point steps from the first pixel's centre).
// -1 marks a position the painter leaves undrawn: its last step can land one past the source.
std::vector<int> NearestSources(int sourceSize, int targetSize);

// `picture` stretched to `size`, each picture pixel a sharp block, drawn a row at a time on the
// calling thread: the painter hands large scaled draws and conversions to a pool of threads and
// waits for them, for ever where the system cannot start them. The result is premultiplied
// ARGB; with `transparent` (a mask of the picture's size) its set bits are left transparent,
// otherwise every pixel is opaque except those the painter would leave undrawn.
QImage ScaleNearest(const QImage& picture, QSize size, const QImage* transparent = nullptr);

// Draws ScaleNearest(picture, rect.size(), transparent) at rect's top-left corner unscaled, a
// plain row copy that stays on this thread.
void DrawNearest(QPainter& painter, const QRect& rect, const QImage& picture, const QImage* transparent = nullptr);

} // namespace preview
