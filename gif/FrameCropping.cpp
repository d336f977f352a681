/*
 * Makes a copy of an animation in which a frame holds only the rectangle that differs from the
 * frame before, where both frames allow it. CroppedToChanges walks the source once, gets the
 * rectangle from ChangedArea and has CopyOfArea cut it out. Comparisons use the source's full
 * frames, never the cropped copies, and the source is not modified. A cropped frame relies on the
 * one before it staying on the screen, so the disposal of both is set to that.
 */
#include "gif/FrameCropping.h"

#include "gif/GIFImage.h"

#include <algorithm>
#include <cstring>

namespace gif {

namespace {

// The GIF disposal method that leaves a frame's pixels on the screen for the next one to draw
// over.
constexpr int LeaveInPlace = 1;

// A frame the cropping may draw over or replace by its changes: the whole screen in the global
// colours, opaque, not interlaced, with a control block to carry the disposal.
bool Croppable(const TGIFSubImage& frame, const TGIFImage& image)
{
    return !frame.Empty() && frame.Left() == 0 && frame.Top() == 0 && frame.Width() == image.ScreenWidth() &&
           frame.Height() == image.ScreenHeight() && frame.ColorMap().Count() == 0 && !frame.Transparent() &&
           !frame.Interlaced() && frame.ControlExtension() != nullptr;
}

// The frame's own copy of `area` of source, with source's descriptor flags, map and extensions.
std::unique_ptr<TGIFSubImage> CopyOfArea(TGIFImage& image, const TGIFSubImage& source, const surface::Rect& area,
                                         MemoryStream& scratch)
{
    auto frame = std::make_unique<TGIFSubImage>(image);
    ImageDescriptor descriptor = source.Descriptor();
    descriptor.Left = uint16_t(source.Left() + area.left);
    descriptor.Top = uint16_t(source.Top() + area.top);
    descriptor.Width = uint16_t(area.Width());
    descriptor.Height = uint16_t(area.Height());
    // Before Data() is written to, since the descriptor gives the frame the size the copy loop
    // fills.
    frame->SetDescriptor(descriptor);
    // With a source 100 pixels wide and an area at left 10, top 3, this starts at pixel 310. The
    // source then advances by its full width and the copy, which has no gaps, by the area's.
    const uint8_t* from = source.Data() + size_t(area.top) * size_t(source.Width()) + size_t(area.left);
    uint8_t* to = frame->Data();
    for (int y = 0; y < area.Height(); ++y) {
        std::memcpy(to, from, size_t(area.Width()));
        from += source.Width();
        to += area.Width();
    }
    frame->ColorMap().Assign(source.ColorMap());
    frame->SetTransparent(source.Transparent());
    frame->CopyExtensionsFrom(source, scratch);
    return frame;
}

} // namespace

// Both frames must have the same size, which Croppable ensures, and share a colour table, as
// indices are compared and not colours. Right and bottom are exclusive: differences at (3, 2) and
// (6, 4) give {3, 2, 7, 5}. Equal frames give a default Rect.
surface::Rect ChangedArea(const TGIFSubImage& previous, const TGIFSubImage& next)
{
    const int width = next.Width();
    const int height = next.Height();
    const uint8_t* a = previous.Data();
    const uint8_t* b = next.Data();
    const auto row = [width](const uint8_t* pixels, int y) { return pixels + size_t(y) * size_t(width); };
    const auto same = [&](int y) { return std::memcmp(row(a, y), row(b, y), size_t(width)) == 0; };

    int top = 0;
    while (top < height && same(top))
        ++top;
    if (top == height)
        return {};
    int bottom = height;
    // Needs no lower bound: row top differs, so the loop stops there at the latest.
    while (same(bottom - 1))
        --bottom;
    int left = width, right = 0;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* ra = row(a, y);
        const uint8_t* rb = row(b, y);
        const int first = int(std::mismatch(ra, ra + width, rb).first - ra);
        // Rows between top and bottom may be equal; without this the backward scan below would run
        // past the start of the row.
        if (first == width)
            continue;
        left = std::min(left, first);
        int last = width;
        while (ra[last - 1] == rb[last - 1])
            --last;
        right = std::max(right, last);
    }
    return {left, top, right, bottom};
}

std::unique_ptr<TGIFImage> CroppedToChanges(const TGIFImage& source)
{
    auto image = std::make_unique<TGIFImage>();
    // Warnings and progress of the save go where the source's go.
    image->OnWarning = source.OnWarning;
    image->OnProgress = source.OnProgress;
    image->Header().Descriptor() = source.Header().Descriptor();
    image->GlobalColorMap().Assign(source.GlobalColorMap());
    MemoryStream scratch;
    const TGIFSubImage* previous = nullptr;
    for (const auto& frame : source.Images()) {
        const bool crop = previous != nullptr && Croppable(*previous, source) && Croppable(*frame, source);
        surface::Rect area{0, 0, frame->Width(), frame->Height()};
        if (crop) {
            area = ChangedArea(*previous, *frame);
            // An unchanged frame still gets one pixel, so that it stays in the animation with its
            // extensions, such as its display time.
            if (area.IsEmpty())
                area = {0, 0, 1, 1};
        }
        // A frame without pixels passes on only its extensions. As the next round's previous it
        // fails Croppable, so the frame after it is copied whole.
        if (frame->Empty()) {
            auto blocksOnly = std::make_unique<TGIFSubImage>(*image);
            blocksOnly->CopyExtensionsFrom(*frame, scratch);
            image->AppendFrame(std::move(blocksOnly));
        } else {
            image->AppendFrame(CopyOfArea(*image, *frame, area, scratch));
        }
        if (crop) {
            // What the frame before leaves is what this one draws over.
            const int count = image->FrameCount();
            image->FrameAt(count - 2).ControlExtension()->SetDisposal(LeaveInPlace);
            image->FrameAt(count - 1).ControlExtension()->SetDisposal(LeaveInPlace);
        }
        previous = frame.get();
    }
    return image;
}

} // namespace gif
