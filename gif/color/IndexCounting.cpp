/*
 * Counts how often each index value occurs in a frame. CountIndices uses the values found in the
 * previous frame as a guess for this one: with a guess, CountExpected compares blocks against
 * those values, without one CountScalar fills plain tables. A wrong guess costs time but not
 * accuracy, because unexpected values are still counted singly. Afterwards the guess is rebuilt
 * from the counts, so the caller should pass the same FrequentIndices from frame to frame.
 * CountOnes is a separate, table-free path for two-colour frames.
 */
#include "gif/color/IndexCounting.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <utility>

namespace gif {

namespace {

// Four partial tables keep the increments of a run of equal indices from waiting on each other.
void CountScalar(const uint8_t* p, size_t n, std::array<uint32_t, 256>& counts)
{
    std::array<std::array<uint32_t, 256>, 4> part{};
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++part[0][p[i]];
        ++part[1][p[i + 1]];
        ++part[2][p[i + 2]];
        ++part[3][p[i + 3]];
    }
    for (; i < n; ++i)
        ++part[0][p[i]];
    for (size_t v = 0; v < 256; ++v)
        counts[v] += part[0][v] + part[1][v] + part[2][v] + part[3][v];
}

#if defined(__SSE2__)

// Every pixel of every frame is counted, and a frame holds only a few values: 64 indices are
// compared with each expected value at once, into byte counters emptied every 252 rounds of 16.
// Indices of no expected value are counted one by one.
template <int K>
void CountExpected(const uint8_t* p, size_t n, const uint8_t* values, std::array<uint32_t, 256>& counts)
{
    constexpr size_t Step = 64;
    constexpr size_t StepsPerFlush = 63;  // 63 x 4 byte increments stay below 256
    // The K values must differ from each other: a value listed twice would have its pixels added
    // twice. CountIndices collects them in ascending order, which ensures this.
    __m128i expected[K];
    for (int j = 0; j < K; ++j)
        expected[j] = _mm_set1_epi8(char(values[j]));
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    while (n - i >= Step) {
        __m128i tally[K];
        for (int j = 0; j < K; ++j)
            tally[j] = zero;
        const size_t steps = std::min<size_t>((n - i) / Step, StepsPerFlush);
        for (size_t r = 0; r < steps; ++r, i += Step) {
            // Only a hint, 512 bytes ahead; near the end it may point past the data, which a
            // prefetch tolerates.
            _mm_prefetch(reinterpret_cast<const char*>(p + i + 8 * Step), _MM_HINT_T0);
            const __m128i* block = reinterpret_cast<const __m128i*>(p + i);
            const __m128i v0 = _mm_loadu_si128(block), v1 = _mm_loadu_si128(block + 1);
            const __m128i v2 = _mm_loadu_si128(block + 2), v3 = _mm_loadu_si128(block + 3);
            __m128i m0 = zero, m1 = zero, m2 = zero, m3 = zero;
            for (int j = 0; j < K; ++j) {
                const __m128i e0 = _mm_cmpeq_epi8(v0, expected[j]), e1 = _mm_cmpeq_epi8(v1, expected[j]);
                const __m128i e2 = _mm_cmpeq_epi8(v2, expected[j]), e3 = _mm_cmpeq_epi8(v3, expected[j]);
                // A match is 0xFF, that is -1, so subtracting the comparisons adds up to 4 to each
                // byte counter per step.
                tally[j] = _mm_sub_epi8(_mm_sub_epi8(tally[j], _mm_add_epi8(e0, e1)), _mm_add_epi8(e2, e3));
                m0 = _mm_or_si128(m0, e0);
                m1 = _mm_or_si128(m1, e1);
                m2 = _mm_or_si128(m2, e2);
                m3 = _mm_or_si128(m3, e3);
            }
            // All 64 indices matched some expected value, so the slow search for others is
            // skipped.
            if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(m0, m1), _mm_and_si128(m2, m3))) == 0xFFFF)
                continue;
            const __m128i matched[4] = {m0, m1, m2, m3};
            for (int b = 0; b < 4; ++b) {
                // Bits set here are the positions in this block of 16 that matched nothing;
                // clearing the lowest set bit each time visits just those.
                const unsigned others = ~unsigned(_mm_movemask_epi8(matched[b])) & 0xFFFF;
                for (unsigned bits = others; bits != 0; bits &= bits - 1)
                    ++counts[p[i + 16 * size_t(b) + size_t(__builtin_ctz(bits))]];
            }
        }
        for (int j = 0; j < K; ++j) {
            // Adds the 16 byte counters as two halves of 8, each at most 8 x 252 = 2016, placed in
            // the low and high 64 bits.
            const __m128i sums = _mm_sad_epu8(tally[j], zero);
            counts[values[j]] += uint32_t(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
        }
    }
    for (; i < n; ++i)
        ++counts[p[i]];
}

// Turns the run-time k into a template argument: only the instance with K + 1 equal to k runs. k
// must be 1 to FrequentIndices::Max, or nothing would be counted.
template <int... K>
void CountExpected(std::integer_sequence<int, K...>, int k, const uint8_t* p, size_t n, const uint8_t* values,
                   std::array<uint32_t, 256>& counts)
{
    ((k == K + 1 ? CountExpected<K + 1>(p, n, values, counts) : void()), ...);
}

#endif

} // namespace

void CountIndices(const uint8_t* indices, size_t n, std::array<uint32_t, 256>& counts, FrequentIndices& frequent)
{
#if defined(__SSE2__)
    if (frequent.count > 0)
        CountExpected(std::make_integer_sequence<int, FrequentIndices::Max>(), frequent.count, indices, n,
                      frequent.values.data(), counts);
    else
#endif
        CountScalar(indices, n, counts);

    // The search stops at the ninth value in use. The count then becomes 0, so the eight values
    // already stored are ignored and the next call uses CountScalar.
    int found = 0;
    for (size_t v = 0; v < 256 && found <= FrequentIndices::Max; ++v)
        if (counts[v] != 0) {
            if (found < FrequentIndices::Max)
                frequent.values[size_t(found)] = uint8_t(v);
            ++found;
        }
    frequent.count = found <= FrequentIndices::Max ? found : 0;
}

int64_t CountOnes(const uint8_t* indices, size_t n)
{
    size_t i = 0;
    uint64_t sum = 0;
    uint8_t highest = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero, maxima = zero;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
        maxima = _mm_max_epu8(maxima, v);
    }
    sum = uint64_t(_mm_cvtsi128_si64(sums)) + uint64_t(_mm_cvtsi128_si64(_mm_srli_si128(sums, 8)));
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), maxima);
    highest = *std::max_element(lanes, lanes + 16);
#endif
    for (; i < n; ++i) {
        sum += indices[i];
        highest = std::max(highest, indices[i]);
    }
    // The sum equals the number of ones only if no byte exceeds 1: indices 0, 2, 0 also add up to
    // 2, but their maximum gives -1. No indices at all give 0.
    return highest > 1 ? -1 : int64_t(sum);
}

} // namespace gif
