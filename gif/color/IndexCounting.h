#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace gif {

// The few index values that make up a frame; frames of one animation share them.
struct FrequentIndices {
    static constexpr int Max = 8;
    int count = 0;  // 0..Max; 0: unknown
    std::array<uint8_t, Max> values{};
};

// counts[v] (all 0 on entry) becomes the number of the n indices equal to v. frequent: the values
// expected; on return the values these indices hold when there are at most
// FrequentIndices::Max of them, else none.
void CountIndices(const uint8_t* indices, size_t n, std::array<uint32_t, 256>& counts, FrequentIndices& frequent);

// The ones among n indices that are all 0 or 1 (a frame in two colours); -1 when some index is
// above 1. The sum of the bytes, checked by their maximum: no table, no per-value compare.
int64_t CountOnes(const uint8_t* indices, size_t n);

} // namespace gif
