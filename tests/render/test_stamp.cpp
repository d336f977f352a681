/*
 * Checks what StampFrame does to the frame appended last: the extensions it adds, the delay it
 * stores and the bitmap it lets go. The fixture holds one 8 by 8 image per test, and a test
 * appends a black frame before each stamp, since a stamp works on the newest frame.
 */
#include "render/Stamp.h"
#include "render/support_frames.h"

#include "gif/GIFImage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace render {
namespace {

using namespace render_test;

class StampFrameTest : public testing::Test {
protected:
    StampFrameTest()
    {
        image.SetScreenWidth(8);
        image.SetScreenHeight(8);
    }
    void AppendBlack()
    {
        surface::Bitmap bitmap(8, 8);
        image.AppendFrame(bitmap);
    }

    gif::TGIFImage image;
};

TEST_F(StampFrameTest, FirstFrameLoopsAheadOfItsControlExtension)
{
    AppendBlack();
    StampFrame(image, 7);
    gif::TGIFSubImage& frame = image.FrameAt(0);
    ASSERT_EQ(frame.Extensions().Count(), 2);
    // The loop extension has to come first in the list; the cast gives null for another type, so
    // the assert stops the test before the pointer is used.
    const auto* loop = dynamic_cast<const gif::TGIFAppExtNSLoop*>(&frame.Extensions()[0]);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->LoopCount(), 0);
    // Compares addresses: ControlExtension() must return the very object in the list.
    EXPECT_EQ(frame.ControlExtension(), &frame.Extensions()[1]);
    EXPECT_EQ(frame.ControlExtension()->DelayTime(), 7);
    EXPECT_EQ(frame.ControlExtension()->Disposal(), 0);
    EXPECT_FALSE(frame.ControlExtension()->TransparentFlag());
    EXPECT_FALSE(frame.ControlExtension()->UserInput());
}

TEST_F(StampFrameTest, LaterFramesGetOnlyAControlExtension)
{
    for (int delay : {1, 2, 3}) {
        AppendBlack();
        StampFrame(image, delay);
    }
    EXPECT_EQ(LoopExtensionCounts(image), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(image.FrameAt(1).Extensions().Count(), 1);
    EXPECT_EQ(image.FrameAt(2).Extensions().Count(), 1);
    EXPECT_EQ(Delays(image), (std::vector<int>{1, 2, 3}));
}

TEST_F(StampFrameTest, DropsTheFramesPicture)
{
    AppendBlack();
    ASSERT_TRUE(image.FrameAt(0).HasBitmap());
    StampFrame(image, 5);
    // The bitmap is gone, yet the pixels must still be readable from the frame.
    EXPECT_FALSE(image.FrameAt(0).HasBitmap());
    EXPECT_EQ(FramePicture(image, 0), Black(8, 8));
}

TEST_F(StampFrameTest, ClampsDelaysToTheSixteenBitField)
{
    struct Case {
        int64_t delay;
        int stored;
    };
    // Values on both sides of the limits tell clamping from cutting to sixteen bits: 65536 + 25
    // would be cut to 25, and -1 to 65535.
    const Case cases[] = {{0, 0},          {400, 400},     {65535, 65535},   {65536, 65535},
                          {65536 + 25, 65535}, {int64_t(1) << 40, 65535}, {-1, 0}, {-65536, 0}};
    for (const Case& c : cases) {
        AppendBlack();
        StampFrame(image, c.delay);
        EXPECT_EQ(image.FrameAt(image.FrameCount() - 1).ControlExtension()->DelayTime(), c.stored) << c.delay;
    }
}

} // namespace
} // namespace render
