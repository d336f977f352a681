/*
 * Counts the ones of a two-colour bitmap once, column by column, so that a frame cut from it gets
 * its count by subtracting two running sums. The constructor builds the sums or leaves them empty.
 * Cut tests whether they fit the area and otherwise passes -1, which leaves the counting to the
 * frame.
 */
#include "gif/IndexedCutter.h"

#include "gif/GIFSubImage.h"

#include <algorithm>
#include <numeric>

namespace gif {

IndexedCutter::IndexedCutter(const surface::Bitmap& bitmap, int top, int bottom)
    : bitmap_(bitmap), top_(top), bottom_(bottom)
{
    colors_ = std::span(table_).first(size_t(bitmap.ColorTableOf(table_)));
    if (colors_.size() != 2 || bitmap.PixelFormatOf() != surface::PixelFormat::Bits8 || top < 0 ||
        bottom > bitmap.Height() || top >= bottom)
        return;
    const int width = bitmap.Width();
    // Each column's ones land one place to the right, and the running sum then makes them the
    // ones before each column.
    onesBefore_.assign(size_t(width) + 1, 0);
    uint8_t highest = 0;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            onesBefore_[size_t(x) + 1] += row[x];
            highest = std::max(highest, row[x]);
        }
    }
    // The sums add index values, so they equal the number of ones only while no index exceeds 1.
    if (highest > 1) {
        std::vector<int64_t>().swap(onesBefore_);
        return;
    }
    std::partial_sum(onesBefore_.begin(), onesBefore_.end(), onesBefore_.begin());
}

void IndexedCutter::Cut(TGIFSubImage& frame, const surface::Rect& area) const
{
    Cut(frame, area, nullptr);
}

void IndexedCutter::Cut(TGIFSubImage& frame, const surface::Rect& area, std::shared_ptr<uint8_t[]> pixels) const
{
    const bool counted = !onesBefore_.empty() && area.top == top_ && area.bottom == bottom_ && area.left >= 0 &&
                         area.left <= area.right && size_t(area.right) < onesBefore_.size();
    // Columns holding 1, 0, 1 ones give sums 0, 1, 1, 2; an area from left 1 to right 3 has 2 - 1
    // = 1.
    frame.LoadFromBitmap(bitmap_, area, colors_,
                         counted ? onesBefore_[size_t(area.right)] - onesBefore_[size_t(area.left)] : -1,
                         std::move(pixels));
}

} // namespace gif
