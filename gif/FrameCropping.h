#pragma once
#include "surface/Geometry.h"

#include <memory>

namespace gif {

class TGIFImage;
class TGIFSubImage;

// Where `next` differs from `previous`: the smallest rectangle holding every pixel whose index
// differs. Empty when they are the same. Both frames have the same size.
surface::Rect ChangedArea(const TGIFSubImage& previous, const TGIFSubImage& next);

// A copy of `source` for a smaller file: the first frame whole, and every later frame only the
// rectangle where it differs from the frame before, drawn over that frame ("leave in place"
// disposal, value 1, on both). Every decoder shows the same pictures with the same delays. A
// frame that changes nothing keeps one pixel, so its delay stays. Only frames that cover the
// whole screen with the global colours, opaque and with a control block, as builds make them,
// are cropped; any other frame, and the one after it, stay whole. Reads only what the writer
// reads (pixels, maps, extensions), so the source may be playing meanwhile.
std::unique_ptr<TGIFImage> CroppedToChanges(const TGIFImage& source);

} // namespace gif
