#include "preview/FrameRect.h"
#include "support_player.h"

#include <gtest/gtest.h>

namespace {

struct RectCase {
    surface::Rect frame;  // on a 3 x 2 screen
    surface::Rect into;   // stands for the whole screen
    surface::Rect expected;
};

TEST(ScaledFrameRect, ScalesEachEdgeToTheNearestPixel)
{
    const RectCase cases[] = {
        {{0, 0, 3, 2}, {0, 0, 3, 2}, {0, 0, 3, 2}},      // the whole screen onto itself
        {{0, 0, 3, 2}, {5, 7, 11, 11}, {5, 7, 11, 11}},  // ... moved and doubled
        {{1, 0, 2, 1}, {0, 0, 6, 4}, {2, 0, 4, 2}},      // a middle pixel doubled
        {{1, 1, 2, 2}, {0, 0, 8, 3}, {3, 2, 5, 3}},      // 8 / 3 = 2.67 and 16 / 3 = 5.33; 1.5 rounds up to 2
        {{2, 0, 3, 2}, {10, 0, 18, 5}, {15, 0, 18, 5}},  // 10 + 16 / 3 = 15.33
        {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}},      // shrunk below a pixel: 1 / 3 rounds to 0, 1 / 2 up to 1
    };
    for (const RectCase& c : cases) {
        auto image = MakeAnimation(3, 2, {{LoopColor(0), 3, 0, c.frame}}, std::nullopt);
        const surface::Rect r = preview::ScaledFrameRect(*image, image->FrameAt(0), c.into);
        EXPECT_EQ(r, c.expected) << "frame " << c.frame.left << "," << c.frame.top << " into " << c.into.left << ","
                                 << c.into.top << "-" << c.into.right << "," << c.into.bottom << ": got " << r.left
                                 << "," << r.top << "-" << r.right << "," << r.bottom;
    }
}

} // namespace
