/*
 * Packs one comparison per pixel into zeroed 1-bit rows and hands them to the bitmap as a mask.
 */
#include "preview/FrameMask.h"

#include "gif/GIFExtensions.h"

#include <vector>

namespace preview {

surface::Bitmap OpaqueMask(const gif::TGIFSubImage& frame)
{
    const int width = frame.Width();
    const int height = frame.Height();
    const uint8_t transparent = frame.ControlExtension()->TransparentColorIndex();
    // Rounded up to whole bytes: a width of 10 gives 2 bytes a row, whose last 6 bits stay 0.
    const int stride = (width + 7) / 8;
    std::vector<uint8_t> bits(size_t(stride) * size_t(height), 0);
    const uint8_t* pixels = frame.Data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * size_t(width);
        uint8_t* out = bits.data() + size_t(y) * size_t(stride);
        // Most significant bit first, as 1-bit rows are laid out.
        for (int x = 0; x < width; ++x)
            out[x >> 3] |= uint8_t((row[x] != transparent) << (7 - (x & 7)));
    }
    return surface::Bitmap::mask1(width, height, bits.data(), stride);
}

} // namespace preview
