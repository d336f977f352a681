// Bitmap-to-frame conversion: true colour is reduced onto the 216-colour cube.
#include "gif/ColorCube.h"
#include "gif/GIFImage.h"

#include <algorithm>
#include <cstring>

namespace {

// Hot loop of every rendered frame: three table lookups per pixel, no division.
void ReduceRows(const surface::Bitmap& bitmap, uint8_t* out)
{
    const ColorCube::IndexTables& t = ColorCube::Tables();
    const int width = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        const uint8_t* p = bitmap.scanLine(y);
        uint8_t* dst = out + ptrdiff_t(y) * width;
        for (int x = 0; x < width; ++x, p += 3)
            dst[x] = uint8_t(t.red[p[0]] + t.green[p[1]] + t.blue[p[2]]);
    }
}

} // namespace

void TGIFSubImage::LoadFromBitmap(surface::Bitmap& bitmap)
{
    ClearFrame();
    if (bitmap.isEmpty())
        return;
    SetWidth(bitmap.width());
    SetHeight(bitmap.height());

    switch (bitmap.pixelFormat()) {
    case surface::PixelFormat::Bits1:
    case surface::PixelFormat::Bits4:
    case surface::PixelFormat::Bits8:
        LoadIndexed(bitmap);
        return;
    default:
        break;
    }

    if (bitmap.pixelFormat() != surface::PixelFormat::Bits24)
        bitmap.convertTo24();
    const surface::Bitmap& source = bitmap;
    if (Image().DitherKind == TDitherMode::FloydSteinberg)
        ColorCube::Dither(Width(), Height(), source.scanLine(0), source.bytesPerLine(), data_.get());
    else
        ReduceRows(source, data_.get());
    colorMap_.ImportTriples(ColorCube::ReductionTable().data(), int(ColorCube::ReductionTable().size()));
    bitmap_ = std::make_unique<surface::Bitmap>(
        surface::Bitmap::indexed8(Width(), Height(), ColorCube::ReductionTable(), data_.get(), Width()));
    bitmapPalette_ = ColorCube::ReductionPalette();
}

void TGIFSubImage::LoadIndexed(const surface::Bitmap& bitmap)
{
    bitmap_ = std::make_unique<surface::Bitmap>(bitmap);
    const std::vector<surface::Color> table = bitmap.colorTable();
    bitmapPalette_ = std::make_shared<const surface::Palette>(table);
    colorMap_.ImportTriples(table.data(), int(table.size()));

    const int width = Width();
    for (int y = 0; y < Height(); ++y) {
        const uint8_t* src = bitmap.scanLine(y);
        uint8_t* dst = data_.get() + ptrdiff_t(y) * width;
        switch (bitmap.pixelFormat()) {
        case surface::PixelFormat::Bits8:
            std::memcpy(dst, src, size_t(width));
            break;
        case surface::PixelFormat::Bits4:
            for (int x = 0; x < width; ++x)
                dst[x] = x % 2 == 0 ? src[x / 2] >> 4 : src[x / 2] & 0x0F;
            break;
        default:
            for (int x = 0; x < width; ++x)
                dst[x] = (src[x / 8] >> (7 - x % 8)) & 1;
            break;
        }
    }
}
