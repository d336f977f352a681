#pragma once
#include "surface/Bitmap.h"
#include "surface/Geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace gif {

class TGIFSubImage;

// Frames cut one after another out of one 8-bit indexed bitmap, as a scrolling text's are, each
// as TGIFSubImage::LoadFromBitmap(bitmap, area) makes it. The colour table is read once, and a
// bitmap in two colours has its ones counted by column once over the rows the frames span: each
// frame's counts then come from two lookups, not from a pass over its pixels. The bitmap must
// outlive the cutter and stay unchanged while it cuts; Cut may run on several threads at once.
class IndexedCutter {
public:
    // Frames will span rows top..bottom (exclusive) of the bitmap.
    IndexedCutter(const surface::Bitmap& bitmap, int top, int bottom);

    void Cut(TGIFSubImage& frame, const surface::Rect& area) const;
    // The same into `pixels`, a buffer of the area's size from the frame's image's store, as
    // PixelStore::Take hands out many at once.
    void Cut(TGIFSubImage& frame, const surface::Rect& area, std::shared_ptr<uint8_t[]> pixels) const;

private:
    const surface::Bitmap& bitmap_;
    std::array<surface::Color, 256> table_{};
    std::span<const surface::Color> colors_;
    int top_, bottom_;
    // onesBefore_[x]: ones in columns 0..x-1 of those rows; empty when the bitmap is not in two
    // colours or holds an index above 1 there, and the frames count their own.
    std::vector<int64_t> onesBefore_;
};

} // namespace gif
