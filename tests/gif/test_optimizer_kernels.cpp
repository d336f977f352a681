// The block-wise pixel loops of the optimiser against plain per-pixel loops.
#include "gif/color/IndexCounting.h"
#include "gif/color/IndexRemap.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// n indices drawn from `values`, the first one far more often than the others.
std::vector<uint8_t> IndicesFrom(const std::vector<uint8_t>& values, size_t n, std::mt19937& random)
{
    // Two draws in three take values[0] outright and the rest choose among all values, so with two
    // values the first one gets about five sixths of the indices. The list must not be empty.
    std::vector<uint8_t> indices(n);
    for (uint8_t& v : indices)
        v = random() % 3 == 0 ? values[random() % values.size()] : values[0];
    return indices;
}

std::array<uint32_t, 256> Reference(const std::vector<uint8_t>& indices)
{
    std::array<uint32_t, 256> counts{};
    for (const uint8_t v : indices)
        ++counts[v];
    return counts;
}

// Each value set is used both as the expectation and as the real content, so the expected values
// may match the data, overlap with it or be missing from it altogether. The counts have to be
// right in every combination.
TEST(CountIndices, CountsLikeOneByOneWhateverValuesAreExpected)
{
    std::mt19937 random(3);
    const std::vector<std::vector<uint8_t>> valueSets = {
        {0}, {0, 215}, {215, 0, 86}, {1, 2, 3, 4, 5, 6, 7, 8}, {9, 8, 7, 6, 5, 4, 3, 2, 1}, {255, 0, 128, 77}};
    // Sizes just below, at and above multiples of 16 and 64, and none at all. The longest mixed
    // one is 4096 + 48 + 5 = 4149, which leaves whole sixteens and single indices at the end.
    const size_t sizes[] = {0, 1, 15, 16, 63, 64, 65, 64 * 63, 64 * 64 + 16 * 3 + 5, 6400};
    for (const auto& expectedValues : valueSets)
        for (const auto& actualValues : valueSets)
            for (const size_t n : sizes) {
                gif::FrequentIndices frequent;
                frequent.count = int(std::min<size_t>(expectedValues.size(), gif::FrequentIndices::Max));
                std::copy_n(expectedValues.begin(), frequent.count, frequent.values.begin());
                const std::vector<uint8_t> indices = IndicesFrom(actualValues, n, random);
                std::array<uint32_t, 256> counts{};
                gif::CountIndices(indices.data(), n, counts, frequent);
                const std::array<uint32_t, 256> expected = Reference(indices);
                ASSERT_EQ(counts, expected) << expectedValues.size() << " expected values, " << n << " indices";

                // The values found are expected next time, when there are few enough.
                std::vector<uint8_t> found;
                for (int v = 0; v < 256; ++v)
                    if (expected[size_t(v)] > 0)
                        found.push_back(uint8_t(v));
                // The values are compared in ascending order, whatever order they were expected or
                // drawn in. With no indices nothing is found, and the count has to be 0 as well.
                if (found.size() <= size_t(gif::FrequentIndices::Max)) {
                    ASSERT_EQ(frequent.count, int(found.size()));
                    EXPECT_TRUE(std::equal(found.begin(), found.end(), frequent.values.begin()));
                } else {
                    EXPECT_EQ(frequent.count, 0);
                }
            }
}

TEST(CountIndices, EveryValueOfAFullFrame)
{
    std::vector<uint8_t> indices(256 * 300);
    // 7 is odd, so 256 steps in a row reach each byte value exactly once, and 300 such rounds give
    // 300 of each. Only two of these values are announced as frequent.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(i * 7);
    gif::FrequentIndices frequent;
    frequent.count = 2;
    frequent.values = {0, 7};
    std::array<uint32_t, 256> counts{};
    gif::CountIndices(indices.data(), indices.size(), counts, frequent);
    for (const uint32_t c : counts)
        EXPECT_EQ(c, 300u);
    EXPECT_EQ(frequent.count, 0);
}

TEST(RemapIndices, RewritesLikeATableLookup)
{
    std::mt19937 random(5);
    const std::vector<std::vector<uint8_t>> valueSets = {{0, 215}, {215, 0, 86, 43}, {3, 200, 9, 4, 5, 6, 7, 8, 1, 2}};
    for (const int mapped : {0, 1, 2, 8, 9, 256})
        for (const auto& values : valueSets)
            for (const size_t n : {size_t(0), size_t(5), size_t(16), size_t(31), size_t(32), size_t(6400 + 7)}) {
                std::array<uint8_t, 256> table{};
                for (int v = 0; v < 256; ++v)
                    table[size_t(v)] = v < mapped ? uint8_t(255 - v) : 0;
                // The first `mapped` values get the targets 1, 2, 3 and so on, over whatever the
                // loop above stored. With two mapped and the values {0, 215}, index 0 goes to 1,
                // 215 to 2, 1 keeps 254 and the rest go to 0.
                for (size_t j = 0; j < values.size() && int(j) < mapped; ++j)
                    table[values[j]] = uint8_t(j + 1);
                std::vector<uint8_t> indices = IndicesFrom(values, n, random);
                // Copied before the call, since RemapIndices rewrites the indices in place.
                std::vector<uint8_t> expected = indices;
                for (uint8_t& v : expected)
                    v = table[v];
                gif::RemapIndices(indices.data(), n, table);
                ASSERT_EQ(indices, expected) << mapped << " mapped values, " << n << " indices";
            }
}

} // namespace
