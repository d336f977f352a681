/*
 * Stretches a picture by nearest neighbour through two lookup tables, one for columns and one for
 * rows. DrawNearest asks ScaleNearest for an image of the rectangle's size, and ScaleNearest takes
 * both tables from NearestSources before filling the target row by row. An entry of -1 in either
 * table ends up as a fully transparent pixel.
 */
#include "preview/NearestScale.h"

#include "surface/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace preview {

std::vector<int> NearestSources(int sourceSize, int targetSize)
{
    std::vector<int> sources(size_t(std::max(0, targetSize)), -1);
    // Avoids dividing by zero; an empty source leaves every entry -1, so ScaleNearest reads no row
    // from it.
    if (sourceSize <= 0 || targetSize <= 0)
        return sources;
    // The painter's arithmetic, step for step: a truncated 16.16 step, and a first position
    // rounded up from the first target pixel's centre, less one.
    const double ratio = double(sourceSize) / double(targetSize);
    const auto step = uint32_t(int(0x10000 * ratio));
    // Shrinking 4 to 2 starts at 65535 and steps by 131072, giving sources 0 and 2; without the
    // less one they would be 1 and 3.
    uint32_t position = uint32_t(int(std::ceil(0.5 * ratio * 0x10000)) - 1);
    for (int i = 0; i < targetSize; ++i, position += step)
        sources[size_t(i)] = int(position >> 16);
    // Only the last position is checked; where it falls outside, it stays undrawn.
    if (sources.back() >= sourceSize)
        sources.back() = -1;
    return sources;
}

QImage ScaleNearest(const QImage& picture, QSize size, const QImage* transparent)
{
    QImage scaled(size, QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return scaled;
    const std::vector<int> columns = NearestSources(picture.width(), size.width());
    const std::vector<int> rows = NearestSources(picture.height(), size.height());
    const surface::RowReader reader(picture);
    // A mask of another size is ignored, since its rows are read with the picture's width and row
    // numbers.
    const bool masked = transparent && transparent->size() == picture.size();
    std::optional<surface::RowReader> maskReader;
    if (masked)
        maskReader.emplace(*transparent);
    std::vector<QRgb> source(size_t(picture.width())), mask(masked ? size_t(picture.width()) : 0);
    int loaded = -1;
    for (int y = 0; y < size.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        const int sy = rows[size_t(y)];
        if (sy < 0) {
            std::fill(out, out + size.width(), QRgb(0));
            continue;
        }
        // Enlarging repeats a source row over neighbouring target rows, so it is read and masked
        // once and reused until sy changes.
        if (sy != loaded) {
            reader.Read(0, sy, picture.width(), source.data());
            if (masked) {
                // A set bit reads as white: those pixels become transparent, alpha and colour 0.
                maskReader->Read(0, sy, picture.width(), mask.data());
                for (size_t x = 0; x < source.size(); ++x)
                    if (mask[x] & 0x00ffffffu)
                        source[x] = 0;
            }
            loaded = sy;
        }
        for (int x = 0; x < size.width(); ++x) {
            const int sx = columns[size_t(x)];
            out[x] = sx < 0 ? QRgb(0) : source[size_t(sx)];
        }
    }
    return scaled;
}

void DrawNearest(QPainter& painter, const QRect& rect, const QImage& picture, const QImage* transparent)
{
    if (rect.isEmpty() || picture.isNull())
        return;
    painter.drawImage(rect.topLeft(), ScaleNearest(picture, rect.size(), transparent));
}

} // namespace preview
