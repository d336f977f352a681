/*
 * Turns runs of pixels into opaque 32-bit colours and back, so a copy between two layouts is a
 * Read into a row buffer and a Write out of it. Reader and writer keep a reference to their image,
 * which must outlive them, but copy its colour table when constructed, so a table changed later
 * goes unnoticed. Neither checks x, y or n: the caller keeps the run inside the image.
 */
#include "surface/PixelRows.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace surface {
namespace {

constexpr QRgb Opaque = 0xff000000u;

// Format_Mono has its leftmost pixel in the top bit of a byte, Format_MonoLSB in the lowest: x =
// 10 is in byte 1, at bit 5 or bit 2.
int BitAt(const uchar* line, int x, QImage::Format f)
{
    return f == QImage::Format_Mono ? (line[x >> 3] >> (7 - (x & 7))) & 1 : (line[x >> 3] >> (x & 7)) & 1;
}

void SetBit(uchar* line, int x, QImage::Format f, int bit)
{
    const uchar m = f == QImage::Format_Mono ? uchar(0x80 >> (x & 7)) : uchar(1 << (x & 7));
    if (bit)
        line[x >> 3] |= m;
    else
        line[x >> 3] &= uchar(~m);
}

} // namespace

bool IsOneBitFormat(QImage::Format f)
{
    return f == QImage::Format_Mono || f == QImage::Format_MonoLSB;
}

bool IsIndexedFormat(QImage::Format f)
{
    return f == QImage::Format_Indexed8 || IsOneBitFormat(f);
}

RowReader::RowReader(const QImage& image) : image_(image)
{
    if (IsIndexedFormat(image.format())) {
        table_ = image.colorTable();
        const int entries = image.format() == QImage::Format_Indexed8 ? 256 : 2;
        // Pixel data may hold an index beyond a short table; the padding keeps the unchecked
        // lookups in Read within bounds.
        if (table_.size() < entries)
            table_.resize(entries, Opaque);
        for (QRgb& c : table_)
            c |= Opaque;
    }
}

void RowReader::Read(int x, int y, int n, QRgb* out) const
{
    // constScanLine, unlike scanLine, never detaches shared image data.
    const uchar* line = image_.constScanLine(y);
    switch (image_.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: {
        const QRgb* p = reinterpret_cast<const QRgb*>(line) + x;
        for (int i = 0; i < n; ++i)
            out[i] = p[i] | Opaque;
        break;
    }
    case QImage::Format_RGB888: {
        const uchar* p = line + 3 * x;
        for (int i = 0; i < n; ++i, p += 3)
            out[i] = Opaque | (QRgb(p[0]) << 16) | (QRgb(p[1]) << 8) | p[2];
        break;
    }
    case QImage::Format_Indexed8: {
        const uchar* p = line + x;
        for (int i = 0; i < n; ++i)
            out[i] = table_[p[i]];
        break;
    }
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        for (int i = 0; i < n; ++i)
            out[i] = table_[BitAt(line, x + i, image_.format())];
        break;
    default:  // 15 and 16 bits: rare, never on the renderer's path
        for (int i = 0; i < n; ++i)
            out[i] = image_.pixel(x + i, y) | Opaque;
        break;
    }
}

RowWriter::RowWriter(QImage& image) : image_(image)
{
    if (IsIndexedFormat(image.format()))
        table_ = image.colorTable();
}

// Nearest by squared RGB distance, the lower index winning a tie. With a table of black and white,
// 0xff808080 is 3 * 128 * 128 = 49152 from black and 3 * 127 * 127 = 48387 from white, so it
// becomes white. An empty table gives 0.
int RowWriter::IndexOf(QRgb color)
{
    // Runs of one colour skip the search. The -1 before the first search keeps the initial
    // lastColor_ from matching.
    if (lastIndex_ >= 0 && color == lastColor_)
        return lastIndex_;
    int best = 0;
    int bestDistance = INT_MAX;
    // An exact match, distance 0, ends the search.
    for (int i = 0; i < table_.size() && bestDistance > 0; ++i) {
        const int dr = qRed(table_[i]) - qRed(color);
        const int dg = qGreen(table_[i]) - qGreen(color);
        const int db = qBlue(table_[i]) - qBlue(color);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    lastColor_ = color;
    lastIndex_ = best;
    return best;
}

void RowWriter::Write(int x, int y, int n, const QRgb* in)
{
    uchar* line = image_.scanLine(y);
    switch (image_.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: {
        QRgb* p = reinterpret_cast<QRgb*>(line) + x;
        for (int i = 0; i < n; ++i)
            p[i] = in[i] | Opaque;
        break;
    }
    case QImage::Format_RGB888: {
        uchar* p = line + 3 * x;
        for (int i = 0; i < n; ++i, p += 3) {
            p[0] = uchar(in[i] >> 16);
            p[1] = uchar(in[i] >> 8);
            p[2] = uchar(in[i]);
        }
        break;
    }
    case QImage::Format_Indexed8:
        for (int i = 0; i < n; ++i)
            line[x + i] = uchar(IndexOf(in[i]));
        break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        for (int i = 0; i < n; ++i)
            SetBit(line, x + i, image_.format(), IndexOf(in[i]));
        break;
    default:
        for (int i = 0; i < n; ++i)
            image_.setPixel(x + i, y, in[i]);
        break;
    }
}

} // namespace surface
