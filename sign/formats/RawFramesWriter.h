#pragma once
#include "gif/Stream.h"

#include <cstdint>

namespace sign {

struct FrameBits;

// The raw frames file, every number little-endian:
//   offset 0   4 bytes  magic "MQLF"
//   offset 4   2 bytes  version, 1
//   offset 6   2 bytes  width in pixels
//   offset 8   2 bytes  height in pixels
//   offset 10  4 bytes  frame count
//   offset 14           the frames, each: its delay in hundredths of a second (2 bytes), then
//                       height rows of (width + 7) / 8 bytes, top to bottom, 8 pixels a byte,
//                       the most significant bit leftmost, lit = 1, padding bits 0.
inline constexpr char RawFramesMagic[4] = {'M', 'Q', 'L', 'F'};
inline constexpr uint16_t RawFramesVersion = 1;
inline constexpr int RawFramesHeaderSize = 14;

void WriteRawFrames(const FrameBits& frames, gif::OutputStream& stream);

} // namespace sign
