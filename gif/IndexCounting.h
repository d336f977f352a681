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

} // namespace gif
