// Frame pictures and the palettes they are drawn with.
#include "gif/color/ColorCube.h"
#include "gif/GIFImage.h"

#include <algorithm>
#include <vector>

namespace gif {

// The palette of a finished picture comes first, so that picture and palette match. A frame
// without colours passes on the image's palette without storing it in localPalette_, so a later
// change of the global map is not hidden by an old copy.
std::shared_ptr<const surface::Palette> TGIFSubImage::Palette()
{
    if (HasBitmap() && bitmapPalette_)
        return bitmapPalette_;
    if (localPalette_)
        return localPalette_;
    if (Image().DitherPictures())
        return localPalette_ = ColorCube::Palette();
    if (colorMap_.Count() == 0)
        return Image().Palette();
    return localPalette_ = colorMap_.MakePalette();
}

const surface::Bitmap* TGIFSubImage::CachedBitmap() const
{
    // A converted frame's indices already refer to the colour cube, so its picture is made from
    // them only when first asked for. The members are filled in despite the const.
    if (convertedPicturePending_) {
        bitmap_ = std::make_unique<surface::Bitmap>(
            surface::Bitmap::Indexed8(Width(), Height(), ColorCube::ReductionTable(), data_.get(), Width()));
        convertedPicturePending_ = false;
    }
    return bitmap_.get();
}

const surface::Bitmap* TGIFSubImage::GetBitmap()
{
    if (!CachedBitmap()) {
        if (Empty())
            return nullptr;
        BuildPicture();
    }
    // Checked apart from the picture, since a picture set by SetCachedBitmap or conversion arrives
    // without a mask.
    if (transparent_ && controlExtension_ && maskNeeded_)
        BuildMask();
    return bitmap_.get();
}

void TGIFSubImage::BuildPicture()
{
    const int width = Width(), height = Height();
    if (!Image().DitherPictures()) {
        auto palette = Palette();
        surface::ColorTable table{};
        // Table entries beyond the palette's size keep their initial value; without a palette all
        // of them do.
        if (palette)
            std::copy_n(palette->Entries().begin(), std::min(palette->Size(), int(table.size())), table.begin());
        bitmap_ = std::make_unique<surface::Bitmap>(
            surface::Bitmap::Indexed8(width, height, table, data_.get(), width));
        bitmapPalette_ = std::move(palette);
        return;
    }
    // Indices outside the active map show as black.
    surface::ColorTable colors{};
    const TGIFColorMap& map = ActiveColorMap();
    std::copy_n(map.Data(), map.Count(), colors.begin());
    // Three bytes a pixel without row padding: pixel 2 fills bytes 6 to 8, and a row takes width *
    // 3 bytes, the stride given to Dither.
    std::vector<uint8_t> rgb(dataSize_ * 3);
    for (size_t i = 0; i < dataSize_; ++i) {
        const surface::Color c = colors[data_[i]];
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
    std::vector<uint8_t> indices(dataSize_);
    ColorCube::Dither(width, height, rgb.data(), ptrdiff_t(width) * 3, indices.data());
    bitmap_ = std::make_unique<surface::Bitmap>(
        surface::Bitmap::Indexed8(width, height, ColorCube::ReductionTable(), indices.data(), width));
    bitmapPalette_ = ColorCube::Palette();
}

void TGIFSubImage::BuildMask()
{
    const uint8_t transparentIndex = controlExtension_->TransparentColorIndex();
    const int width = Width(), height = Height();
    // Rows are rounded up to whole bytes: width 10 gives 17 / 8 = 2. A set bit marks a transparent
    // pixel, leftmost in the highest bit, so x = 9 lands in byte 1, bit 6.
    const int stride = (width + 7) / 8;
    std::vector<uint8_t> bits(size_t(stride) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data_.get() + ptrdiff_t(y) * width;
        uint8_t* out = bits.data() + ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x)
            out[x >> 3] |= uint8_t((row[x] == transparentIndex) << (7 - (x & 7)));
    }
    mask_ = std::make_unique<surface::Bitmap>(surface::Bitmap::Mask1(width, height, bits.data(), stride));
    maskNeeded_ = false;
}

void TGIFSubImage::DropBitmap()
{
    bitmap_.reset();
    // Left set, this would make CachedBitmap() build a picture again from pixels that may have
    // been replaced or released.
    convertedPicturePending_ = false;
    bitmapPalette_.reset();
    mask_.reset();
    maskNeeded_ = true;
}

void TGIFSubImage::SetCachedBitmap(const surface::Bitmap& picture, std::shared_ptr<const surface::Palette> palette)
{
    // The mask is left alone, as it is built from the pixel indices and not from the picture.
    bitmap_ = std::make_unique<surface::Bitmap>(picture);
    convertedPicturePending_ = false;
    bitmapPalette_ = std::move(palette);
}

std::shared_ptr<const surface::Palette> TGIFImage::Palette()
{
    // An image without global colours asks frame 0, and a frame without colours asks the image.
    // The flag turns that endless round into an exception.
    if (inPalette_)
        throw GIFException("No global or local color table defined");
    inPalette_ = true;
    // Resets the flag on each way out, a throw from frame 0 included; otherwise every later call
    // would fail.
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inPalette_};

    if (cachedBitmap_ && cachedBitmapPalette_)
        return cachedBitmapPalette_;
    if (globalPalette_)
        return globalPalette_;
    if (DitherPictures())
        return globalPalette_ = ColorCube::Palette();
    if (GlobalColorMap().Count() > 0)
        return globalPalette_ = GlobalColorMap().MakePalette();
    // Not stored in globalPalette_, since the colours belong to the frame and can change without
    // the image being told.
    if (!Empty())
        return FrameAt(0).Palette();
    return nullptr;
}

bool TGIFImage::DitherPictures() const
{
    // GIFPaint::Default (0x068F) holds both 0x0200 and 0x0400, so by default pictures are dithered
    // only on a palette display.
    return (PaintFlags & GIFPaint::Dither) != 0 &&
           ((PaintFlags & GIFPaint::DitherPaletteOnly) == 0 || PaletteDisplay());
}

} // namespace gif
