#include "gif/GIFImage.h"
#include "gif/write/GIFWriter.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace gif {

void TGIFImage::CopyFrom(const TGIFImage* source)
{
    if (source == this)
        return;
    ClearImage();
    if (source == nullptr)
        return;

    // Warnings and progress of the copy go where the source's go, and nowhere afterwards.
    struct ListenersBorrowed {
        TGIFImage& copy;
        ~ListenersBorrowed()
        {
            copy.OnWarning = nullptr;
            copy.OnProgress = nullptr;
        }
    } borrowed{*this};
    OnWarning = source->OnWarning;
    OnProgress = source->OnProgress;

    Header().Descriptor() = source->Header().Descriptor();
    GlobalColorMap().Assign(source->GlobalColorMap());

    // QuantizerBits, Encoding and SpeedPercent stay this image's own.
    PainterPriority = source->PainterPriority;
    PaintBackground = source->PaintBackground;
    PaintFlags = source->PaintFlags;
    ReductionMode = source->ReductionMode;
    DitherKind = source->DitherKind;
    FixedFrame = source->FixedFrame;
    OnStartPaint = source->OnStartPaint;
    OnFramePaint = source->OnFramePaint;
    OnAfterPaint = source->OnAfterPaint;
    OnLoop = source->OnLoop;
    OnEndPaint = source->OnEndPaint;

    // The frames join the image together; a failure part way keeps those copied before it.
    MemoryStream scratch;
    std::vector<std::unique_ptr<TGIFSubImage>> frames;
    frames.reserve(size_t(source->FrameCount()));
    frames_.Reserve(frames.capacity());
    try {
        for (const auto& sourceFrame : source->Images()) {
            auto frame = std::make_unique<TGIFSubImage>(*this);
            frame->CopyFrom(*sourceFrame, scratch);
            frames.push_back(std::move(frame));
        }
    } catch (...) {
        AppendFrames(std::move(frames));
        throw;
    }
    AppendFrames(std::move(frames));

    // The screen only ever grows to hold the frames.
    for (const auto& frame : Images()) {
        if (frame->Left() + frame->Width() > ScreenWidth())
            SetScreenWidth(frame->Left() + frame->Width());
        if (frame->Top() + frame->Height() > ScreenHeight())
            SetScreenHeight(frame->Top() + frame->Height());
    }
}

void TGIFSubImage::CopyFrom(const TGIFSubImage& source)
{
    MemoryStream scratch;
    CopyFrom(source, scratch);
}

void TGIFSubImage::CopyFrom(const TGIFSubImage& source, MemoryStream& scratch)
{
    if (&source == this)
        return;
    ClearFrame();
    if (source.Empty())
        return;

    ChangeBounds(source.Left(), source.Top(), source.Width(), source.Height(), NewPixels::None);
    descriptor_.PackedFields = source.descriptor_.PackedFields;
    SetTransparent(source.Transparent());
    data_ = source.data_;
    // The same pixels, so the same counts.
    loadedCounts_ = source.loadedCounts_;
    loadedCountsSize_ = source.loadedCountsSize_;
    ColorMap().Assign(source.ColorMap());

    CopyExtensionsFrom(source, scratch);

    if (source.bitmap_)
        SetCachedBitmap(*source.bitmap_, source.bitmapPalette_);
}

void TGIFSubImage::CopyExtensionsFrom(const TGIFSubImage& source, MemoryStream& scratch)
{
    // Through their file form, so the copies are of the classes a reader makes of them. An
    // animation's frames mostly carry only a control block, which is copied as a reader would
    // make it, without the round trip.
    const TGIFExtensionList& extensions = source.Extensions();
    const auto controlBlock = [&extensions](int i) {
        return typeid(extensions[i]) == typeid(TGIFGraphicControlExtension)
                   ? static_cast<const TGIFGraphicControlExtension*>(&extensions[i])
                   : nullptr;
    };
    bool onlyControlBlocks = true;
    for (int i = 0; i < extensions.Count() && onlyControlBlocks; ++i)
        onlyControlBlocks = controlBlock(i) != nullptr;
    if (onlyControlBlocks) {
        for (int i = 0; i < extensions.Count(); ++i) {
            auto copy = std::make_unique<TGIFGraphicControlExtension>(*this);
            copy->LoadFrom(*controlBlock(i));
            AddExtension(std::move(copy));
        }
    } else {
        scratch.Clear();
        SaveExtensionList(extensions, scratch);
        scratch.Seek(0);
        LoadExtensions(scratch);
    }
}

} // namespace gif
