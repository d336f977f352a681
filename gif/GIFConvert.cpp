// Bitmap-to-frame conversion: true colour is reduced onto the 216-colour cube.
#include "gif/color/ColorCube.h"
#include "gif/color/CubeReduction.h"
#include "gif/GIFImage.h"
#include "gif/color/IndexCounting.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace gif {

// Indexed bitmaps keep their own table and indices; others are reduced to the cube's colours. The
// frame keeps its position, and an empty bitmap leaves it cleared.
void TGIFSubImage::LoadFromBitmap(surface::Bitmap& bitmap)
{
    ClearFrame();
    if (bitmap.IsEmpty())
        return;
    // Every pixel is written below, so the new buffer is not cleared first.
    ChangeBounds(Left(), Top(), bitmap.Width(), Height(), NewPixels::Unset);
    ChangeBounds(Left(), Top(), Width(), bitmap.Height(), NewPixels::Unset);

    switch (bitmap.PixelFormatOf()) {
    case surface::PixelFormat::Bits1:
    case surface::PixelFormat::Bits8:
        LoadIndexed(bitmap);
        return;
    default:
        break;
    }

    // Converts the caller's own bitmap, which is why this overload takes it non-const.
    if (bitmap.PixelFormatOf() != surface::PixelFormat::Bits24)
        bitmap.ConvertTo24();
    const surface::Bitmap& source = bitmap;
    // Dithering needs the whole picture, since a pixel's error spreads to the row below; plain
    // reduction takes each row alone.
    if (Image().DitherKind == Dithering::FloydSteinberg)
        ColorCube::Dither(Width(), Height(), source.ScanLine(0), source.BytesPerLine(), data_.get());
    else
        for (int y = 0; y < Height(); ++y)
            ReduceRowToCube(source.ScanLine(y), data_.get() + ptrdiff_t(y) * Width(), Width());
    colorMap_.ImportTriples(ColorCube::ReductionTable().data(), int(ColorCube::ReductionTable().size()));
    convertedPicturePending_ = true;
    bitmapPalette_ = ColorCube::ReductionPalette();
}

void TGIFSubImage::LoadFromBitmap(const surface::Bitmap& bitmap, const surface::Rect& area)
{
    std::array<surface::Color, 256> table;
    const int colors = bitmap.ColorTableOf(table);
    // -1 tells the overload below that the number of ones is unknown, so it counts them.
    LoadFromBitmap(bitmap, area, std::span(table).first(size_t(colors)), -1);
}

void TGIFSubImage::LoadFromBitmap(const surface::Bitmap& bitmap, const surface::Rect& area,
                                  std::span<const surface::Color> table, int64_t ones,
                                  std::shared_ptr<uint8_t[]> pixels)
{
    // Both checks come before ClearFrame, so a refused call leaves the frame as it was.
    if (bitmap.PixelFormatOf() != surface::PixelFormat::Bits8)
        throw GIFException("Only 8-bit indexed pictures load by area");
    if (area.IsEmpty() || area.left < 0 || area.top < 0 || area.right > bitmap.Width() ||
        area.bottom > bitmap.Height())
        throw GIFException("Area outside the picture");
    ClearFrame();
    ChangeBounds(Left(), Top(), area.Width(), Height(), NewPixels::Unset);
    ChangeBounds(Left(), Top(), Width(), area.Height(), pixels ? NewPixels::None : NewPixels::Unset);
    // pixels is storage, not content: it becomes the frame's buffer and the loop below overwrites
    // it, so it must hold at least area.Width() * area.Height() bytes.
    if (pixels)
        data_ = std::move(pixels);
    const int colors = int(std::min(table.size(), size_t(TGIFColorMap::MaxColors)));
    colorMap_.ImportTriples(table.data(), colors);
    const size_t width = size_t(area.Width());
    const ptrdiff_t stride = bitmap.BytesPerLine();
    // Steps by the source's stride but copies only the area's width: for an area from x = 10 to
    // 14, row 2 goes from offset 10 of its source row to byte 8 of the frame.
    const uint8_t* row = bitmap.ScanLine(area.top) + area.left;
    for (int y = 0; y < area.Height(); ++y, row += stride)
        std::memcpy(data_.get() + size_t(y) * width, row, width);

    // Counted now, while the pixels are in cache: the colour map optimiser needs every frame's
    // counts, and a pass of its own would read them all from memory again. The sign's frames
    // are in two colours; other tables are left to the optimiser.
    if (colors != 2)
        return;
    if (ones < 0)
        ones = CountOnes(data_.get(), dataSize_);
    if (ones >= 0) {
        // Index 0 gets the rest: 100 pixels with 30 ones give {70, 30}. A count passed in is used
        // as it is, so it must be that of this area.
        loadedCounts_ = {uint32_t(dataSize_ - size_t(ones)), uint32_t(ones)};
        loadedCountsSize_ = 2;
    }
}

// Runs after ChangeBounds, because it fills data_ by the frame's Width() and Height().
void TGIFSubImage::LoadIndexed(const surface::Bitmap& bitmap)
{
    bitmap_ = std::make_unique<surface::Bitmap>(bitmap);
    const std::vector<surface::Color> table = bitmap.ColorTableOf();
    bitmapPalette_ = std::make_shared<const surface::Palette>(table);
    colorMap_.ImportTriples(table.data(), int(table.size()));

    const int width = Width();
    const bool eightBits = bitmap.PixelFormatOf() == surface::PixelFormat::Bits8;
    const bool lsbFirst = bitmap.Image().format() == QImage::Format_MonoLSB;
    for (int y = 0; y < Height(); ++y) {
        const uint8_t* src = bitmap.ScanLine(y);
        uint8_t* dst = data_.get() + ptrdiff_t(y) * width;
        // One-bit pixels become a byte each: x = 10 lies in src[1], shifted right by 2 when the
        // lowest bit comes first and by 5 otherwise.
        if (eightBits)
            std::memcpy(dst, src, size_t(width));
        else
            for (int x = 0; x < width; ++x)
                dst[x] = (src[x >> 3] >> (lsbFirst ? x & 7 : 7 - (x & 7))) & 1;
    }
}

} // namespace gif
