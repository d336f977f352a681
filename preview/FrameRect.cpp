#include "preview/FrameRect.h"

#include <algorithm>
#include <cstdint>

namespace preview {

namespace {

// a * b / c to the nearest whole number, for the non-negative sizes of a picture.
int scaled(int a, int b, int c)
{
    return int((2 * int64_t(a) * b + c) / (2 * int64_t(c)));
}

} // namespace

surface::Rect ScaledFrameRect(const gif::TGIFImage& image, const gif::TGIFSubImage& frame, const surface::Rect& rect)
{
    const int screenWidth = std::max(image.ScreenWidth(), 1);
    const int screenHeight = std::max(image.ScreenHeight(), 1);
    return {rect.left + scaled(frame.Left(), rect.Width(), screenWidth),
            rect.top + scaled(frame.Top(), rect.Height(), screenHeight),
            rect.left + scaled(frame.Left() + frame.Width(), rect.Width(), screenWidth),
            rect.top + scaled(frame.Top() + frame.Height(), rect.Height(), screenHeight)};
}

} // namespace preview
