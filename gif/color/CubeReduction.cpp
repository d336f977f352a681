/*
 * Turns a row of RGB bytes into one colour cube index per pixel. ReduceRowToCube picks the path at
 * run time: on an x86 processor with SSSE3, ReduceSsse3 takes blocks of 16 pixels and hands the
 * last 0 to 15 to ReduceScalar, which otherwise does the whole row from the tables of ColorCube.
 * Both paths must agree on the index of a colour, since one row can pass through both.
 */
#include "gif/color/CubeReduction.h"

#include "gif/color/ColorCube.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MARQUELL_CUBE_SSSE3 1
#endif

#include <array>

namespace gif {

namespace {

void ReduceScalar(const uint8_t* rgb, uint8_t* out, int width)
{
    const ColorCube::IndexTables& t = ColorCube::Tables();
    for (int x = 0; x < width; ++x, rgb += 3)
        out[x] = uint8_t(t.red[rgb[0]] + t.green[rgb[1]] + t.blue[rgb[2]]);
}

#ifdef MARQUELL_CUBE_SSSE3

// Every frame of an animation passes through here, so 16 pixels go through at once. The level
// (v + 3) div 51 equals (5 v + 20) div 256 for every byte value, which a byte multiply-add gives
// without a division. Byte shuffles then gather the red, green and blue levels of the 16 pixels.

// Picks component c (0 red, 1 green, 2 blue) of pixels 0..15 out of the third `part` of 48 bytes;
// -128 leaves a zero.
constexpr std::array<int8_t, 16> GatherMask(int c, int part)
{
    std::array<int8_t, 16> mask{};
    for (int k = 0; k < 16; ++k) {
        // GatherMask(1, 1) finds the greens of pixels 5 to 10, which lie in bytes 16 to 31:
        // mask[5] is 0 and mask[10] is 15.
        const int byte = 3 * k + c;
        mask[size_t(k)] = byte / 16 == part ? int8_t(byte % 16) : int8_t(-128);
    }
    return mask;
}

// The aligned load in Gather needs 16-byte alignment; each mask is 16 bytes long, so aligning the
// whole table aligns them all.
alignas(16) constexpr std::array<std::array<std::array<int8_t, 16>, 3>, 3> GatherMasks = {{
    {GatherMask(0, 0), GatherMask(0, 1), GatherMask(0, 2)},
    {GatherMask(1, 0), GatherMask(1, 1), GatherMask(1, 2)},
    {GatherMask(2, 0), GatherMask(2, 1), GatherMask(2, 2)},
}};

__attribute__((target("ssse3"))) inline __m128i Levels(__m128i bytes)
{
    const __m128i evenTimes5 = _mm_set1_epi16(5);
    const __m128i oddTimes5 = _mm_set1_epi16(5 << 8);
    const __m128i twenty = _mm_set1_epi16(20);
    const __m128i highBytes = _mm_set1_epi16(int16_t(0xFF00));
    // Each 16-bit lane holds one byte times 5, the other being weighted 0, so at most 1295 and no
    // overflow. Byte 47 gives 255, level 0; byte 48 gives 260, level 1.
    const __m128i even = _mm_add_epi16(_mm_maddubs_epi16(bytes, evenTimes5), twenty);
    const __m128i odd = _mm_add_epi16(_mm_maddubs_epi16(bytes, oddTimes5), twenty);
    return _mm_or_si128(_mm_srli_epi16(even, 8), _mm_and_si128(odd, highBytes));
}

__attribute__((target("ssse3"))) inline __m128i Gather(const __m128i (&parts)[3], int c)
{
    const auto mask = [&](int part) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(GatherMasks[size_t(c)][size_t(part)].data()));
    };
    // An output byte is filled from one part and zero in the other two, so OR joins them.
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(parts[0], mask(0)), _mm_shuffle_epi8(parts[1], mask(1))),
                        _mm_shuffle_epi8(parts[2], mask(2)));
}

__attribute__((target("ssse3"))) void ReduceSsse3(const uint8_t* rgb, uint8_t* out, int width)
{
    const __m128i redGreenWeights = _mm_set1_epi16(36 | 6 << 8);
    int x = 0;
    for (; x + 16 <= width; x += 16, rgb += 48) {
        const __m128i levels[3] = {Levels(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb))),
                                   Levels(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 16))),
                                   Levels(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 32)))};
        const __m128i red = Gather(levels, 0), green = Gather(levels, 1), blue = Gather(levels, 2);
        // Red sits in the low byte and takes 36, green in the high byte and takes 6. Levels 5, 2,
        // 1 give 180 + 12 + 1 = 193; the largest index, 215, still fits a byte.
        const __m128i low = _mm_maddubs_epi16(_mm_unpacklo_epi8(red, green), redGreenWeights);
        const __m128i high = _mm_maddubs_epi16(_mm_unpackhi_epi8(red, green), redGreenWeights);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_add_epi8(_mm_packus_epi16(low, high), blue));
    }
    ReduceScalar(rgb, out + x, width - x);
}

bool HasSsse3()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}

#endif

} // namespace

void ReduceRowToCube(const uint8_t* rgb, uint8_t* out, int width)
{
#ifdef MARQUELL_CUBE_SSSE3
    // ReduceSsse3 is compiled for SSSE3 whatever the build targets, so it must not run before this
    // check.
    if (HasSsse3()) {
        ReduceSsse3(rgb, out, width);
        return;
    }
#endif
    ReduceScalar(rgb, out, width);
}

} // namespace gif
