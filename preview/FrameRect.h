#pragma once
#include "gif/GIFImage.h"
#include "surface/Geometry.h"

namespace preview {

// The frame's rectangle on the image's logical screen, scaled into `rect` (which stands for the
// whole screen): each edge rect.left + edge x rect width / screen width (likewise vertically),
// to the nearest pixel, halves rounded up.
surface::Rect ScaledFrameRect(const gif::TGIFImage& image, const gif::TGIFSubImage& frame, const surface::Rect& rect);

} // namespace preview
