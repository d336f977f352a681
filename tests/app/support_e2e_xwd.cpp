/*
 * Decodes a screen dump into a packed array of opaque RGB pixels. Parse reads the header into an
 * array of host integers, rejects forms it does not handle and checks the stated sizes against the
 * data, then assembles each pixel from its bytes and splits it by the three colour masks. A failed
 * check returns an empty image with a reason.
 */
#include "support_e2e_xwd.h"

#include <bit>
#include <cstdint>

namespace app::testing {
namespace {

// Fields of the dump header, in file order.
enum Field {
    // The enumerators index the header array. The fields after ColorCount have no name here but
    // count towards the header's length.
    HeaderSize, FileVersion, PixmapFormat, PixmapDepth, PixmapWidth, PixmapHeight, XOffset, ByteOrder,
    BitmapUnit, BitmapBitOrder, BitmapPad, BitsPerPixel, BytesPerLine, VisualClass, RedMask, GreenMask,
    BlueMask, BitsPerRgb, ColormapEntries, ColorCount, FieldCount = 25
};

constexpr uint32_t XwdVersion = 7;
constexpr uint32_t ZPixmap = 2;
constexpr uint32_t TrueColor = 4;
constexpr uint32_t DirectColor = 5;
constexpr int ColorEntrySize = 12;  // pixel, red, green, blue, flags, pad

uint32_t BigEndian32(const uchar* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The mask's component scaled to 0..255.
int Component(uint32_t value, uint32_t mask)
{
    // A zero mask would make the division below divide by zero.
    if (mask == 0)
        return 0;
    // Mask 0xF800 gives shift 11 and max 31, so a full component becomes 31 * 255 / 31 = 255 and
    // 16 becomes 131.
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return int(((value & mask) >> shift) * 255 / max);
}

} // namespace

XwdImage XwdImage::Parse(const QByteArray& data, QString* error)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    // Writes through error without a test, so callers must pass a valid pointer; on success *error
    // is left as it was.
    const auto fail = [error](const QString& why) {
        *error = why;
        return XwdImage();
    };
    // The loop below reads 25 * 4 = 100 bytes, so this check has to come first.
    if (data.size() < FieldCount * 4)
        return fail(QStringLiteral("dump of %1 bytes is shorter than its header").arg(data.size()));
    uint32_t h[FieldCount];
    for (int i = 0; i < FieldCount; ++i)
        h[i] = BigEndian32(bytes + 4 * i);
    if (h[FileVersion] != XwdVersion)
        return fail(QStringLiteral("dump version %1, expected %2").arg(h[FileVersion]).arg(XwdVersion));
    if (h[PixmapFormat] != ZPixmap || (h[VisualClass] != TrueColor && h[VisualClass] != DirectColor))
        return fail(QStringLiteral("pixmap format %1, visual class %2: not a true-colour ZPixmap")
                        .arg(h[PixmapFormat])
                        .arg(h[VisualClass]));
    if (h[BitsPerPixel] != 32 && h[BitsPerPixel] != 24)
        return fail(QStringLiteral("%1 bits per pixel").arg(h[BitsPerPixel]));

    // The header's stated size covers the window name too, and the colour entries are skipped
    // unread. A size of 104 with 256 entries puts the pixels at 104 + 3072 = 3176.
    const qint64 pixelStart = qint64(h[HeaderSize]) + qint64(h[ColorCount]) * ColorEntrySize;
    const qint64 pixelBytes = qint64(h[BytesPerLine]) * h[PixmapHeight];
    const int bytesPerPixel = int(h[BitsPerPixel] / 8);
    // A row may be longer than its pixels need, but not shorter.
    if (qint64(h[PixmapWidth]) * bytesPerPixel > h[BytesPerLine] || pixelStart + pixelBytes > data.size())
        return fail(QStringLiteral("dump of %1 bytes too short for %2 rows of %3 bytes after %4")
                        .arg(data.size())
                        .arg(h[PixmapHeight])
                        .arg(h[BytesPerLine])
                        .arg(pixelStart));

    XwdImage image;
    image.width_ = int(h[PixmapWidth]);
    image.height_ = int(h[PixmapHeight]);
    image.pixels_.resize(size_t(image.width_) * size_t(image.height_));
    const bool msbFirst = h[ByteOrder] != 0;
    for (int y = 0; y < image.height_; ++y) {
        // Steps by the stated row length, so padding at a row's end is passed over; the output
        // array has none.
        const uchar* row = bytes + pixelStart + qint64(y) * h[BytesPerLine];
        for (int x = 0; x < image.width_; ++x) {
            const uchar* p = row + x * bytesPerPixel;
            uint32_t value = 0;
            for (int i = 0; i < bytesPerPixel; ++i)
                value |= uint32_t(p[i]) << (8 * (msbFirst ? bytesPerPixel - 1 - i : i));
            image.pixels_[size_t(y) * size_t(image.width_) + size_t(x)] =
                qRgb(Component(value, h[RedMask]), Component(value, h[GreenMask]), Component(value, h[BlueMask]));
        }
    }
    return image;
}

} // namespace app::testing
