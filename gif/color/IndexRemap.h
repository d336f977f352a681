#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace gif {

// Replaces each of the n indices p by table[p].
void RemapIndices(uint8_t* indices, size_t n, const std::array<uint8_t, 256>& table);

} // namespace gif
