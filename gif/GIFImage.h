#pragma once
// The in-memory animated GIF: logical screen, global colour map, frames with their extensions,
// the settings of conversion and playback, and the players painting it.
#include "gif/GIFColorMap.h"
#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFHeader.h"
#include "gif/GIFItem.h"
#include "gif/GIFList.h"
#include "gif/GIFPaintFlags.h"
#include "gif/GIFPainterBase.h"
#include "gif/PaintNotification.h"
#include "gif/PixelStore.h"
#include "gif/GIFSubImage.h"
#include "gif/Stream.h"
#include "surface/Bitmap.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace gif {

// How a true-colour bitmap is reduced when it becomes a frame.
enum class ColorReduction { ColorCube };
// Error diffusion used during that reduction.
enum class Dithering { None, FloydSteinberg };
// Compression of the pixel data when written.
enum class PixelEncoding { LZW = 0 };

// True when the screen shows at most 8 bits per pixel; worked out once, on first use.
bool PaletteDisplay();

class TGIFImage {
public:
    TGIFImage();
    // Stops every player, makes those left forget the image, then clears it.
    ~TGIFImage();
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    TGIFHeader& Header() { return header_; }
    const TGIFHeader& Header() const { return header_; }
    TGIFColorMap& GlobalColorMap() { return header_.ColorMap(); }
    const TGIFColorMap& GlobalColorMap() const { return header_.ColorMap(); }
    TGIFImageList& Images() { return frames_; }
    const TGIFImageList& Images() const { return frames_; }

    int ScreenWidth() const { return header_.Descriptor().ScreenWidth; }
    int ScreenHeight() const { return header_.Descriptor().ScreenHeight; }
    // "Image width too small for contained frames" / "Image height too small for contained
    // frames" when a frame would reach beyond the new size. A new value stops the draw painter,
    // drops the cached picture and signals a change.
    void SetScreenWidth(int value);
    void SetScreenHeight(int value);

    bool Empty() const { return frames_.IsEmpty(); }
    int FrameCount() const { return frames_.Count(); }
    // index 0 .. FrameCount() - 1
    TGIFSubImage& FrameAt(int index) { return frames_[index]; }
    const TGIFSubImage& FrameAt(int index) const { return frames_[index]; }
    // Appends a frame converted from the bitmap (see TGIFSubImage::LoadFromBitmap); a failed
    // conversion appends nothing. Returns the new frame's index.
    int AppendFrame(surface::Bitmap& bitmap);
    // Appends a frame made for this image as it is.
    int AppendFrame(std::unique_ptr<TGIFSubImage> frame);
    // Appends frames made for this image, in order, as one change: the players are asked to
    // stop once, not once a frame.
    void AppendFrames(std::vector<std::unique_ptr<TGIFSubImage>> frames);
    // A frame of `area` of an 8-bit indexed bitmap, as TGIFSubImage::LoadFromBitmap takes it.
    int AppendFrame(const surface::Bitmap& bitmap, const surface::Rect& area);

    // Largest BitsForColorCount over the global map and every local map: 0 without colours.
    int PixelDepth() const;
    // Largest BitsForColorCount(count) - 1 over the same maps; -1 without colours.
    int ColorResolution() const;

    // One sorted global map of the colours in use instead of the frames' local maps.
    void UnifyColorMaps();
    // Stops every player, then no frames, no colours, screen 0 x 0.
    void ClearImage();

    // Where this image's frames take their pixel buffers from: a store of its own, or one that
    // images built one after another share. Frames keep what they took from an earlier store.
    PixelStore& FramePixels() { return *framePixels_; }
    void UseFramePixels(std::shared_ptr<PixelStore> store) { framePixels_ = std::move(store); }

    // Colours of the whole image; none for an image without frames or colours. "No global or
    // local color table defined" when frame 0 has no colours of its own and neither has the image.
    std::shared_ptr<const surface::Palette> Palette();
    // Called by the global map when its entries change.
    void GlobalColorMapChanged();
    // True when frame pictures are dithered through the colour cube.
    bool DitherPictures() const;

    // The whole file (GIFWriter.cpp). The colour tables are written as a sign of signColor shows
    // them (OnSign): white becomes signColor, black stays black, and the default writes the maps
    // exactly as they are.
    void SaveToStream(OutputStream& stream, surface::Color signColor = surface::White);
    // Deep copy of another image; nullptr clears, itself changes nothing (GIFCopy.cpp).
    void CopyFrom(const TGIFImage* source);

    // Passes text to OnWarning when one is set.
    void ReportWarning(const QString& text) const;
    // Calls OnChange when one is set.
    void Changed();

    // Picture of the whole image (screen-sized), which the player draws frames into.
    surface::Bitmap* CachedBitmap() { return cachedBitmap_.get(); }
    // Creates it black, with the image's palette, its changes signalled through OnChange.
    surface::Bitmap& EnsureCachedBitmap();
    void DropCachedBitmap();

    // Players painting this image, not owned. A player listed here has not ended; the draw
    // painter is the one started by the last draw. Each call takes the painter lock.
    // Lists a player and makes it the draw painter.
    void AddPainter(PainterBase& painter);
    // Takes a player off the list and, when it is the draw painter, out of that reference too.
    void RemovePainter(const PainterBase& painter);
    bool HasPainter(const PainterBase& painter) const;
    int PainterCount() const;
    const PainterBase* DrawPainter() const;
    // Asks every player to stop and waits, serving their hand-overs, until the background ones
    // have left the list; then drops the cached picture.
    void StopPainters();
    // The same for the draw painter alone.
    void StopDrawPainter();

    // Settings.
    uint16_t PaintFlags = GIFPaint::Default;
    ColorReduction ReductionMode = ColorReduction::ColorCube;
    int QuantizerBits = 8;  // colour-count exponent of quantizing reductions
    Dithering DitherKind = Dithering::None;
    PixelEncoding Encoding = PixelEncoding::LZW;
    gif::ThreadPriority PainterPriority = gif::ThreadPriority::Normal;
    int SpeedPercent = 100;  // animation speed, percent
    int FixedFrame = -1;     // frame shown instead of animating; negative: none
    std::optional<surface::Color> PaintBackground;

    // Listeners; the program sets none of the first two.
    std::function<void(const QString& text)> OnWarning;
    std::function<void(int percent, const QString& text)> OnProgress;
    std::function<void()> OnChange;

    // Paint notifications, called by the player on the user-interface thread.
    gif::PaintNotification OnStartPaint;
    gif::PaintNotification OnFramePaint;  // a frame is about to be drawn
    gif::PaintNotification OnAfterPaint;  // a frame has been drawn
    gif::PaintNotification OnLoop;        // the animation started another pass
    gif::PaintNotification OnEndPaint;

private:
    void RequestDrawPainterStop();
    void WaitForPainter(const PainterBase& painter);

    TGIFHeader header_;
    // Declared before the frames, so that it outlives them and takes their blocks back.
    std::shared_ptr<PixelStore> framePixels_ = std::make_shared<PixelStore>();
    TGIFImageList frames_;
    std::shared_ptr<const surface::Palette> globalPalette_;
    std::unique_ptr<surface::Bitmap> cachedBitmap_;
    std::shared_ptr<const surface::Palette> cachedBitmapPalette_;
    bool inPalette_ = false;  // re-entry guard of Palette()

    mutable std::mutex painterLock_;
    std::vector<PainterBase*> painters_;
    PainterBase* drawPainter_ = nullptr;
};

} // namespace gif
