#pragma once
#include "gif/GIFColorMap.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFItem.h"
#include "gif/GIFList.h"
#include "gif/Stream.h"
#include "surface/Bitmap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace gif {

class TGIFGraphicControlExtension;

// Image descriptor in its file form.
struct ImageDescriptor {
    uint8_t Separator = 0x2C;
    uint16_t Left = 0;    // pixels from the logical screen's left edge
    uint16_t Top = 0;     // pixels from the logical screen's top edge
    uint16_t Width = 0;   // pixels
    uint16_t Height = 0;  // pixels
    // bit 7 local table flag, bit 6 interlace flag, bit 5 sort flag, bits 2-0 local table size
    uint8_t PackedFields = 0;
};

// One frame: its place on the logical screen, one colour index per pixel, an optional local
// colour map and its extension blocks. Its picture and palette are caches rebuilt on demand.
class TGIFSubImage : public TGIFItem {
public:
    explicit TGIFSubImage(TGIFImage& owner);
    ~TGIFSubImage() override;

    // Bounds. Setting one stores it; a new width or height replaces the pixels by a zero-filled
    // buffer of the new size, and a frame reaching beyond the logical screen grows the screen.
    int Left() const { return descriptor_.Left; }
    int Top() const { return descriptor_.Top; }
    int Width() const { return descriptor_.Width; }
    int Height() const { return descriptor_.Height; }
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    const ImageDescriptor& Descriptor() const { return descriptor_; }
    // The whole descriptor at once; the bounds go through the same change as the setters.
    void SetDescriptor(const ImageDescriptor& value);
    uint8_t DescriptorPacked() const { return descriptor_.PackedFields; }
    void SetDescriptorPacked(uint8_t value) { descriptor_.PackedFields = value; }
    bool Interlaced() const { return (descriptor_.PackedFields & 0x40) != 0; }

    // Pixel indices: Width() x Height() bytes, rows top to bottom, back to back. A copied frame
    // shares its source's pixels until either is written: the mutable view makes them its own.
    uint8_t* Data();
    const uint8_t* Data() const { return data_.get(); }
    size_t DataSize() const { return dataSize_; }
    // Pixels per index of the local map, when the frame counted them as it was loaded and no
    // pixel lies outside the map; empty otherwise. Any write to the pixels forgets them.
    std::span<const uint32_t> LoadedIndexCounts() const { return {loadedCounts_.data(), loadedCountsSize_}; }
    // No pixels, or a width or height of 0.
    bool Empty() const;
    // Row y / pixel (x, y); allocates a missing buffer first. "Image is empty" for a frame of
    // size 0, "Invalid pixel coordinates" outside the frame.
    uint8_t* Scanline(int y);
    uint8_t Pixel(int x, int y);  // reads without taking shared pixels as its own
    void SetPixel(int x, int y, uint8_t index);

    // Mirrors the transparent colour flag of the control extension.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; }

    TGIFColorMap& ColorMap() { return colorMap_; }
    const TGIFColorMap& ColorMap() const { return colorMap_; }
    // The local map if it has entries, else the global map if it has, else the empty local map.
    const TGIFColorMap& ActiveColorMap() const;

    TGIFExtensionList& Extensions() { return extensions_; }
    const TGIFExtensionList& Extensions() const { return extensions_; }
    void AddExtension(std::unique_ptr<TGIFExtension> extension);
    // The first graphic control extension created for this frame; not owned.
    TGIFGraphicControlExtension* ControlExtension() const { return controlExtension_; }
    void SetControlExtension(TGIFGraphicControlExtension* extension) { controlExtension_ = extension; }
    // Reads extension blocks in file form into the extension list, up to the end of the data or
    // an image separator / trailer (left unread).
    void LoadExtensions(MemoryStream& stream);

    // 2 when the local map is flagged sorted or the frame has an extension.
    int RequiredVersion() const override;

    // Replaces the content by the bitmap reduced onto the colour cube; the bitmap is converted in
    // place to 24 bits per pixel unless it is indexed (1 or 8 bits), which is taken as it is.
    void LoadFromBitmap(surface::Bitmap& bitmap);
    // Replaces the content by `area` (inside the bitmap, not empty) of an 8-bit indexed bitmap:
    // its indices as they are, its colour table as the local map. No picture is kept: one is
    // made from the indices if someone looks, as most frames are never seen.
    void LoadFromBitmap(const surface::Bitmap& bitmap, const surface::Rect& area);

    // The frame's picture, built from the pixels on first use and kept; nullptr for an empty frame.
    const surface::Bitmap* GetBitmap();
    void DropBitmap();
    bool HasBitmap() const { return bitmap_ != nullptr || convertedPicturePending_; }
    // The picture if the frame has one (a conversion's picture is made from the indices now);
    // nullptr otherwise. Builds nothing from the colour maps.
    const surface::Bitmap* CachedBitmap() const;
    // Gives the frame a picture of its own (a copy of another frame's).
    void SetCachedBitmap(const surface::Bitmap& picture, std::shared_ptr<const surface::Palette> palette);
    // For a transparent frame, after GetBitmap: a 1-bit mask of its size whose bits are set
    // exactly where the pixel is the transparent colour index, the pixels a masked draw leaves.
    // It follows the picture: dropping the picture or changing the index rebuilds it.
    const surface::Bitmap* Mask() const { return mask_.get(); }
    // Called by the control extension when its transparent colour index changes.
    void TransparentIndexChanged() { maskNeeded_ = true; }

    // The colours the frame's picture is drawn with; none when the image has no colours at all.
    std::shared_ptr<const surface::Palette> Palette();
    // Forgets the palette object built from the local map.
    void DropPalette();

    // Destroys the extensions, empties the local map, frees the pixels (size 0 x 0), makes the
    // frame opaque without ControlExtension and drops the picture and mask.
    void ClearFrame();

    // Extensions, descriptor, local table and image data in file form (GIFWriter.cpp); the
    // local table as a sign of signColor shows it (OnSign).
    void SaveToStream(OutputStream& stream, surface::Color signColor = surface::White);
    // Copy of another frame (GIFCopy.cpp): its pixels are shared until either frame writes them.
    void CopyFrom(const TGIFSubImage& source);
    // The same, the extensions passing through `scratch`: an image's copy reuses one for all frames.
    void CopyFrom(const TGIFSubImage& source, MemoryStream& scratch);
    // Appends copies of source's extensions, of the classes a reader makes of them.
    void CopyExtensionsFrom(const TGIFSubImage& source, MemoryStream& scratch);

    // Called by the local map when its entries change.
    void LocalColorMapChanged();

private:
    // What a new pixel buffer holds: zeros, or nothing yet for a caller that writes every byte
    // (a conversion) or takes another frame's pixels (a copy).
    enum class NewPixels { Zeros, Unset, None };

    void ChangeBounds(int left, int top, int width, int height, NewPixels pixels = NewPixels::Zeros);
    void AllocateData(NewPixels pixels = NewPixels::Zeros);
    const uint8_t* CheckedRow(int y);
    void LoadIndexed(const surface::Bitmap& bitmap);
    // LoadFromBitmap by area with the bitmap's colour table read beforehand and, when not
    // negative, the ones among the area's indices, all 0 or 1, counted beforehand; into
    // `pixels` when given, a buffer of the area's size from this image's store.
    friend class IndexedCutter;
    void LoadFromBitmap(const surface::Bitmap& bitmap, const surface::Rect& area, std::span<const surface::Color> table,
                        int64_t ones, std::shared_ptr<uint8_t[]> pixels = nullptr);
    void BuildPicture();
    void BuildMask();

    ImageDescriptor descriptor_;
    std::shared_ptr<uint8_t[]> data_;  // shared with copies of the frame until written
    size_t dataSize_ = 0;              // Width() * Height() once allocated
    std::array<uint32_t, 2> loadedCounts_{};  // the first loadedCountsSize_ are known
    size_t loadedCountsSize_ = 0;
    TGIFLocalColorMap colorMap_;
    TGIFExtensionList extensions_;
    TGIFGraphicControlExtension* controlExtension_ = nullptr;  // not owned
    bool transparent_ = false;

    // The picture. A conversion leaves its picture pending: it is made from the indices and the
    // cube table only if someone looks at it, as most frames are dropped unseen.
    mutable std::unique_ptr<surface::Bitmap> bitmap_;
    mutable bool convertedPicturePending_ = false;
    std::shared_ptr<const surface::Palette> bitmapPalette_;  // the colours of the picture
    std::unique_ptr<surface::Bitmap> mask_;
    bool maskNeeded_ = true;
    std::shared_ptr<const surface::Palette> localPalette_;
};

} // namespace gif
