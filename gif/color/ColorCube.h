#pragma once
#include "surface/Bitmap.h"
#include "surface/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace gif {

// The fixed palette of 216 colours: entry 36 R + 6 G + B, for levels R, G, B of 0..5, is
// (51 R, 51 G, 51 B). Entry 0 is black, entry 215 white.
namespace ColorCube {

inline constexpr int Size = 216;

// Level of a component value: (v + 3) div 51. Not the nearest level: 40 gives 0.
inline constexpr int Level(int v) { return (v + 3) / 51; }
inline constexpr int Index(surface::Color c) { return 36 * Level(c.r) + 6 * Level(c.g) + Level(c.b); }
inline constexpr surface::Color Entry(int index)
{
    return {uint8_t(51 * (index / 36)), uint8_t(51 * (index / 6 % 6)), uint8_t(51 * (index % 6))};
}

// Component value -> its share of the cube index, so a pixel's index is the sum of three lookups.
struct IndexTables {
    std::array<uint8_t, 256> red, green, blue;  // 36 R, 6 G, B
};
const IndexTables& Tables();

// The table of frames reduced onto the cube: the cube, then entries 216..255 black.
const surface::ColorTable& ReductionTable();
std::shared_ptr<const surface::Palette> ReductionPalette();
// The 216 cube colours.
std::shared_ptr<const surface::Palette> Palette();

// Maps colours onto the cube with Floyd-Steinberg error diffusion, rows scanned left to right
// and right to left by turns. rgb holds rows of R, G, B bytes, stride bytes apart; out gets
// width * height cube indices, rows back to back.
void Dither(int width, int height, const uint8_t* rgb, ptrdiff_t stride, uint8_t* out);

} // namespace ColorCube

} // namespace gif
