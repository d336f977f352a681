#pragma once
#include <QImage>
#include <QList>

namespace surface {

// Layouts whose pixels are indices into a colour table.
bool IsIndexedFormat(QImage::Format f);
bool IsOneBitFormat(QImage::Format f);

// Reads runs of pixels of any bitmap layout as opaque 0xffRRGGBB values, a row at a time, so
// copies between layouts never go through per-pixel image calls for the common layouts.
class RowReader {
public:
    explicit RowReader(const QImage& image);
    // Pixels x .. x + n - 1 of row y; the run lies inside the image.
    void Read(int x, int y, int n, QRgb* out) const;

private:
    const QImage& image_;
    QList<QRgb> table_;  // indexed layouts: padded with black to cover every index
};

// Writes runs of 0xffRRGGBB values into any bitmap layout; indexed layouts get the nearest
// colour of their table.
class RowWriter {
public:
    explicit RowWriter(QImage& image);
    void Write(int x, int y, int n, const QRgb* in);

private:
    int IndexOf(QRgb color);

    QImage& image_;
    QList<QRgb> table_;
    QRgb lastColor_ = 0;
    int lastIndex_ = -1;
};

} // namespace surface
