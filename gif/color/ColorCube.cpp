/*
 * Supplies the fixed colour cube as lookup tables and palettes, and dithers RGB pixels onto it.
 * Each table or palette is built on the first call in a function-local static, which C++
 * initialises once even when several threads call, and later calls hand out the same object. Both
 * palettes are cut from ReductionTable. Dither uses none of them: it works from Level directly and
 * keeps its state in two rows of error sums.
 */
#include "gif/color/ColorCube.h"

#include <algorithm>
#include <vector>

namespace gif {

namespace ColorCube {

const IndexTables& Tables()
{
    static const IndexTables tables = [] {
        IndexTables t{};
        for (int v = 0; v < 256; ++v) {
            // The largest shares are 180, 30 and 5, so each fits a byte, and so does their sum,
            // 215.
            t.red[size_t(v)] = uint8_t(36 * Level(v));
            t.green[size_t(v)] = uint8_t(6 * Level(v));
            t.blue[size_t(v)] = uint8_t(Level(v));
        }
        return t;
    }();
    return tables;
}

const surface::ColorTable& ReductionTable()
{
    static const surface::ColorTable table = [] {
        surface::ColorTable t{};
        for (int i = 0; i < Size; ++i)
            t[size_t(i)] = Entry(i);
        return t;
    }();
    return table;
}

std::shared_ptr<const surface::Palette> ReductionPalette()
{
    static const auto palette = std::make_shared<const surface::Palette>(
        std::vector<surface::Color>(ReductionTable().begin(), ReductionTable().end()));
    return palette;
}

std::shared_ptr<const surface::Palette> Palette()
{
    static const auto palette = std::make_shared<const surface::Palette>(
        std::vector<surface::Color>(ReductionTable().begin(), ReductionTable().begin() + Size));
    return palette;
}

void Dither(int width, int height, const uint8_t* rgb, ptrdiff_t stride, uint8_t* out)
{
    // Errors of the current and the next row, per component, with one guard column each side.
    std::vector<int> current(size_t(width + 2) * 3), next(size_t(width + 2) * 3);
    for (int y = 0; y < height; ++y) {
        const bool leftToRight = y % 2 == 0;
        const int step = leftToRight ? 1 : -1;
        const uint8_t* row = rgb + y * stride;
        uint8_t* dst = out + ptrdiff_t(y) * width;
        std::fill(next.begin(), next.end(), 0);
        int* errors = current.data();
        int* below = next.data();
        for (int i = 0; i < width; ++i) {
            const int x = leftToRight ? i : width - 1 - i;
            const int e = (x + 1) * 3;
            const int ahead = 3 * step;
            int level[3];
            for (int c = 0; c < 3; ++c) {
                // Error sums carry 16 times the error: the weights are 7, 3, 5 and 1 sixteenths.
                const int wanted = std::clamp(row[x * 3 + c] + errors[e + c] / 16, 0, 255);
                level[c] = Level(wanted);
                // The error lies in -3..47. A value of 40 gets level 0 and error 40; the pixel
                // ahead is owed 7 * 40 = 280, which adds 280 / 16 = 17 to it.
                const int error = wanted - 51 * level[c];
                errors[e + c + ahead] += 7 * error;
                below[e + c - ahead] += 3 * error;
                below[e + c] += 5 * error;
                below[e + c + ahead] += error;
            }
            dst[x] = uint8_t(36 * level[0] + 6 * level[1] + level[2]);
        }
        // The sums gathered below become the next row's errors; the spent row is zeroed before it
        // is reused.
        current.swap(next);
    }
}

} // namespace ColorCube

} // namespace gif
