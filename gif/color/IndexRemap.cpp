/*
 * Rewrites pixel indices in place through a 256-entry table. RemapIndices first lists the values
 * whose table entry is not 0; with SSE2 and at most MaxSelected of them, RemapSelected compares
 * blocks with that list, otherwise RemapScalar looks up each pixel.
 */
#include "gif/color/IndexRemap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>

namespace gif {
#endif

namespace {

constexpr int MaxSelected = 8;

void RemapScalar(uint8_t* p, size_t n, const std::array<uint8_t, 256>& table)
{
    for (size_t i = 0; i < n; ++i)
        p[i] = table[p[i]];
}

#if defined(__SSE2__)

// Every pixel of every frame is rewritten, and few values map to anything but 0: 32 indices are
// compared with each such value at once and take its new value where equal, 0 elsewhere.
void RemapSelected(uint8_t* p, size_t n, const std::array<uint8_t, 256>& table, const uint8_t* from, int k)
{
    __m128i source[MaxSelected], target[MaxSelected];
    for (int j = 0; j < k; ++j) {
        source[j] = _mm_set1_epi8(char(from[j]));
        target[j] = _mm_set1_epi8(char(table[from[j]]));
    }
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        _mm_prefetch(reinterpret_cast<const char*>(p + i + 512), _MM_HINT_T0);
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
        __m128i r0 = _mm_setzero_si128(), r1 = _mm_setzero_si128();
        // The sources differ, so a pixel matches at most one and OR cannot mix two targets. A
        // pixel matching none stays 0, which is its table entry.
        for (int j = 0; j < k; ++j) {
            r0 = _mm_or_si128(r0, _mm_and_si128(_mm_cmpeq_epi8(v0, source[j]), target[j]));
            r1 = _mm_or_si128(r1, _mm_and_si128(_mm_cmpeq_epi8(v1, source[j]), target[j]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), r0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 16), r1);
    }
    RemapScalar(p + i, n - i, table);
}

#endif

} // namespace

void RemapIndices(uint8_t* indices, size_t n, const std::array<uint8_t, 256>& table)
{
#if defined(__SSE2__)
    uint8_t from[MaxSelected];
    int k = 0;
    // Counting ends at the ninth entry, enough to rule out the list. A table with just swap[0] = 1
    // gives k = 1: index 0 becomes 1 and the rest 0.
    for (int v = 0; v < 256 && k <= MaxSelected; ++v)
        if (table[size_t(v)] != 0) {
            if (k < MaxSelected)
                from[k] = uint8_t(v);
            ++k;
        }
    if (k <= MaxSelected) {
        RemapSelected(indices, n, table, from, k);
        return;
    }
#endif
    RemapScalar(indices, n, table);
}

} // namespace gif
