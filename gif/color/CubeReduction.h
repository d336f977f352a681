#pragma once
#include <cstdint>

namespace gif {

// Reduces one row of width pixels given as R, G, B bytes onto colour cube indices:
// 36 R + 6 G + B with each level (v + 3) div 51.
void ReduceRowToCube(const uint8_t* rgb, uint8_t* out, int width);

} // namespace gif
