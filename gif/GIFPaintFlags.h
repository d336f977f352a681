#pragma once
#include <cstdint>

namespace gif {

// Bits of TGIFImage::PaintFlags.
namespace GIFPaint {
inline constexpr uint16_t Threaded = 0x0001;         // play on a background thread
inline constexpr uint16_t Transparent = 0x0002;      // draw transparent frames through their mask
inline constexpr uint16_t Animate = 0x0004;          // without it only one frame is drawn
inline constexpr uint16_t Loop = 0x0008;             // with Animate: play the passes the looping extension asks
inline constexpr uint16_t LoopForever = 0x0010;      // loop whatever the loop count says
inline constexpr uint16_t ValidateTarget = 0x0020;   // check the target surface before each frame
inline constexpr uint16_t Direct = 0x0040;           // draw onto the destination, not the cached picture
inline constexpr uint16_t ClearOnLoop = 0x0080;      // restore the first frame's area at each pass
inline constexpr uint16_t Tile = 0x0100;             // tile instead of stretching
inline constexpr uint16_t Dither = 0x0200;           // dither frame pictures through the colour cube
inline constexpr uint16_t DitherPaletteOnly = 0x0400;  // ... only on a palette display
inline constexpr uint16_t Default = 0x068F;
} // namespace GIFPaint

} // namespace gif
