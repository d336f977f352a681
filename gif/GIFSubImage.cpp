/*
 * Holds one frame: its bounds, pixel indices, local colours and extensions. All bounds setters
 * meet in ChangeBounds, which replaces the pixels when the size changes and widens the logical
 * screen to cover the frame. Pixel buffers come from the image's store and can be shared with a
 * copied frame, so writing goes through Data(), which first makes a shared buffer this frame's
 * own. Row and pixel access passes CheckedRow, which allocates missing pixels and checks y.
 */
#include "gif/GIFSubImage.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <cstring>

namespace gif {

TGIFSubImage::TGIFSubImage(TGIFImage& owner) : TGIFItem(owner), colorMap_(*this), extensions_(owner) {}

TGIFSubImage::~TGIFSubImage()
{
    // Extensions look at their frame while they are destroyed.
    extensions_.Clear();
}

bool TGIFSubImage::Empty() const
{
    return !data_ || dataSize_ == 0 || Width() == 0 || Height() == 0;
}

void TGIFSubImage::SetLeft(int value)
{
    ChangeBounds(value, Top(), Width(), Height());
}

void TGIFSubImage::SetTop(int value)
{
    ChangeBounds(Left(), value, Width(), Height());
}

void TGIFSubImage::SetWidth(int value)
{
    ChangeBounds(Left(), Top(), value, Height());
}

void TGIFSubImage::SetHeight(int value)
{
    ChangeBounds(Left(), Top(), Width(), value);
}

void TGIFSubImage::SetDescriptor(const ImageDescriptor& value)
{
    ChangeBounds(value.Left, value.Top, value.Width, value.Height);
    descriptor_.PackedFields = value.PackedFields;
}

void TGIFSubImage::ChangeBounds(int left, int top, int width, int height, NewPixels pixels)
{
    // Compared in the 16-bit form the descriptor stores. A frame that only moves keeps its pixels,
    // picture and mask.
    const bool resized = uint16_t(width) != descriptor_.Width || uint16_t(height) != descriptor_.Height;
    descriptor_.Left = uint16_t(left);
    descriptor_.Top = uint16_t(top);
    descriptor_.Width = uint16_t(width);
    descriptor_.Height = uint16_t(height);
    if (resized) {
        DropBitmap();
        AllocateData(pixels);
    }

    ScreenDescriptor& screen = Image().Header().Descriptor();
    bool warned = false;
    // The screen grows but never shrinks here. Left 20 and Width 100 on a screen 100 wide warn and
    // make it 120; a screen width of 0 means not set yet and takes the 120 silently.
    if (Left() + Width() > screen.ScreenWidth) {
        if (screen.ScreenWidth != 0) {
            ReportWarning(QStringLiteral("Image width too small for contained frames"));
            warned = true;
        }
        screen.ScreenWidth = uint16_t(Left() + Width());
    }
    if (Top() + Height() > screen.ScreenHeight) {
        if (screen.ScreenHeight != 0) {
            ReportWarning(QStringLiteral("Image height too small for contained frames"));
            warned = true;
        }
        screen.ScreenHeight = uint16_t(Top() + Height());
    }
    if (warned)
        ReportWarning(QStringLiteral("Image exceeds Logical Screen size"));
}

void TGIFSubImage::AllocateData(NewPixels pixels)
{
    data_.reset();
    // Reset wherever the pixels are replaced or handed out for writing, so it never describes
    // older content.
    loadedCountsSize_ = 0;
    dataSize_ = size_t(Width()) * size_t(Height());
    // With NewPixels::None the size is set while data_ stays null, so dataSize_ alone does not
    // prove that there are pixels.
    if (dataSize_ == 0 || pixels == NewPixels::None)
        return;
    data_ = Image().FramePixels().Take(dataSize_);
    // A buffer about to be overwritten is not cleared first.
    if (pixels == NewPixels::Zeros)
        std::memset(data_.get(), 0, dataSize_);
}

uint8_t* TGIFSubImage::Data()
{
    // The caller may write through the result, which is null without pixels. Fetch it again after
    // this frame has been copied, as an older pointer would then write into the shared buffer. The
    // picture and mask are not touched; DropBitmap() has them rebuilt.
    loadedCountsSize_ = 0;
    // A count above one may be stale when another holder lets go at the same moment; that costs
    // only an unneeded copy. It can never read one where a copy is needed, as a sharer only
    // comes from copying this frame, which does not run while this frame is written.
    if (data_ && data_.use_count() > 1) {
        auto own = Image().FramePixels().Take(dataSize_);
        std::memcpy(own.get(), data_.get(), dataSize_);
        data_ = std::move(own);
    }
    return data_.get();
}

const uint8_t* TGIFSubImage::CheckedRow(int y)
{
    if (!data_)
        AllocateData();
    if (dataSize_ == 0)
        throw GIFException("Image is empty");
    if (y < 0 || y >= Height())
        throw GIFException("Invalid pixel coordinates");
    return data_.get() + size_t(y) * size_t(Width());
}

uint8_t* TGIFSubImage::Scanline(int y)
{
    // Checks before Data() so that a bad y costs no copy. Its result is not used, because Data()
    // may move the pixels to a new buffer.
    CheckedRow(y);
    return Data() + size_t(y) * size_t(Width());
}

uint8_t TGIFSubImage::Pixel(int x, int y)
{
    const uint8_t* row = CheckedRow(y);
    if (x < 0 || x >= Width())
        throw GIFException("Invalid pixel coordinates");
    return row[x];
}

void TGIFSubImage::SetPixel(int x, int y, uint8_t index)
{
    uint8_t* row = Scanline(y);
    if (x < 0 || x >= Width())
        throw GIFException("Invalid pixel coordinates");
    row[x] = index;
}

const TGIFColorMap& TGIFSubImage::ActiveColorMap() const
{
    if (colorMap_.Count() > 0)
        return colorMap_;
    const TGIFColorMap& global = Image().GlobalColorMap();
    // With no colours anywhere the empty local map is returned, so callers get a valid reference
    // and can test Count().
    return global.Count() > 0 ? global : colorMap_;
}

void TGIFSubImage::AddExtension(std::unique_ptr<TGIFExtension> extension)
{
    extensions_.Add(std::move(extension));
}

int TGIFSubImage::RequiredVersion() const
{
    return colorMap_.Sorted() || !extensions_.IsEmpty() ? 2 : 1;
}

void TGIFSubImage::ClearFrame()
{
    // Goes first, while the frame is still whole, as extensions look at it while being destroyed.
    extensions_.Clear();
    colorMap_.Clear();
    localPalette_.reset();
    data_.reset();
    loadedCountsSize_ = 0;
    dataSize_ = 0;
    descriptor_.Width = 0;
    descriptor_.Height = 0;
    transparent_ = false;
    // Points to an extension and does not own it, so it must not outlive the list's contents.
    controlExtension_ = nullptr;
    DropBitmap();
}

void TGIFSubImage::LocalColorMapChanged()
{
    if (!localPalette_)
        return;
    localPalette_.reset();
    DropBitmap();
}

void TGIFSubImage::DropPalette()
{
    // A picture already built stays, together with the palette it was built with in
    // bitmapPalette_.
    localPalette_.reset();
}

} // namespace gif
