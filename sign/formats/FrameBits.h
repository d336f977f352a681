#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gif { class TGIFImage; }

namespace sign {

// The frames of an animation as a sign without a GIF decoder shows them: one bit a pixel, lit
// or dark, each frame with its delay.
struct FrameBits {
    int width = 0;                 // pixels
    int height = 0;                // pixels
    int rowBytes = 0;              // (width + 7) / 8: rows are padded to whole bytes
    std::vector<uint16_t> delays;  // hundredths of a second, one a frame
    // frames x height x rowBytes: rows top to bottom, 8 pixels a byte, the most significant bit
    // leftmost, lit = 1, padding bits 0.
    std::vector<uint8_t> bits;

    int FrameCount() const { return int(delays.size()); }
    const uint8_t* Frame(int index) const { return bits.data() + size_t(index) * FrameSize(); }
    size_t FrameSize() const { return size_t(height) * size_t(rowBytes); }
};

// The screen after each frame of the image that has pixels, as a decoder composes it: frames
// drawn at their place in their active colours, transparent pixels leaving what was there, each
// frame's disposal applied before the next. A pixel is lit when its colour is not black. The
// delay is the frame's control block's, 0 without one.
FrameBits ReadFrameBits(const gif::TGIFImage& image);

} // namespace sign
