#pragma once
#include "gif/GIFSubImage.h"
#include "surface/Bitmap.h"

namespace preview {

// 1-bit mask of a transparent frame (one with a control extension): a bit is set where the pixel
// is drawn, that is where it is not the transparent colour index. Frame-sized.
surface::Bitmap OpaqueMask(const gif::TGIFSubImage& frame);

} // namespace preview
