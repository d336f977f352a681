// Frames stored as their changes: the rectangle found, the frames that are and are not cropped,
// and the file composing to the same screens in giflib as the whole frames do.
#include "support_decode.h"
#include "support_model.h"

#include "gif/FrameCropping.h"
#include "gif/GIFImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using surface::Black;
using surface::Color;
using surface::Rect;
using surface::White;

namespace {

constexpr int W = 5, H = 4;

std::vector<uint8_t> Changed(std::vector<uint8_t> pixels, std::initializer_list<std::pair<int, int>> at)
{
    for (const auto& [x, y] : at)
        pixels[size_t(y * W + x)] ^= 1;
    return pixels;
}

std::vector<uint8_t> Base()
{
    std::vector<uint8_t> pixels(W * H);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i % 3 == 0);
    return pixels;
}

struct AreaCase {
    const char* name;
    std::vector<std::pair<int, int>> changes;
    Rect area;
};

TEST(FrameCroppingTest, ChangedAreaIsTheSmallestRectangleOfTheDifferingPixels)
{
    const AreaCase cases[] = {
        {"none", {}, {}},
        {"one pixel", {{3, 2}}, {3, 2, 4, 3}},
        {"opposite corners", {{0, 0}, {4, 3}}, {0, 0, 5, 4}},
        {"two rows", {{1, 1}, {2, 1}, {3, 2}}, {1, 1, 4, 3}},
        {"left column wider below", {{2, 0}, {0, 3}}, {0, 0, 3, 4}},
    };
    for (const AreaCase& c : cases) {
        gif::TGIFImage image;
        const gif::TGIFSubImage& before = Append(image, W, H, Base());
        std::vector<uint8_t> after = Base();
        for (const auto& [x, y] : c.changes)
            after[size_t(y * W + x)] ^= 1;
        const gif::TGIFSubImage& next = Append(image, W, H, after);
        const Rect area = gif::ChangedArea(before, next);
        EXPECT_EQ(area, c.area) << c.name << ": " << area.left << "," << area.top << "," << area.right << ","
                                << area.bottom;
    }
}

struct Place {
    int left, top, width, height, disposal;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p)
{
    return os << "(" << p.left << "," << p.top << " " << p.width << "x" << p.height << " disposal " << p.disposal
              << ")";
}

// A build's animation: whole-screen frames in the global colours with their delays, the first
// with the looping block; frame 4 has colours of its own, so it and the frame after it stay whole.
void Build(gif::TGIFImage& image)
{
    image.SetScreenWidth(W);
    image.SetScreenHeight(H);
    const std::vector<uint8_t> frames[] = {
        Base(), Changed(Base(), {{1, 2}, {2, 2}}), Changed(Base(), {{1, 2}, {2, 2}}),
        Changed(Base(), {{0, 0}}), Changed(Base(), {{4, 3}}), Changed(Base(), {{4, 3}}),
    };
    int delay = 3;
    for (const std::vector<uint8_t>& pixels : frames) {
        gif::TGIFSubImage& frame = Append(image, W, H, pixels);
        if (image.FrameCount() == 1)
            AddLoop(frame);
        AddControl(frame, delay++);
    }
    const std::vector<Color> global = {Black, White};
    image.GlobalColorMap().ImportTriples(global.data(), 2);
    image.GlobalColorMap().SetSorted(true);
    const std::vector<Color> local = {Black, White, {255, 0, 0}};
    image.FrameAt(4).ColorMap().ImportTriples(local.data(), 3);
}

std::vector<uint8_t> FileOf(gif::TGIFImage& image)
{
    gif::MemoryStream stream;
    image.SaveToStream(stream);
    return stream.Bytes();
}

TEST(FrameCroppingTest, LaterFramesHoldOnlyTheirChangesAndShowTheSame)
{
    gif::TGIFImage source;
    Build(source);
    const std::vector<uint8_t> whole = FileOf(source);

    const std::unique_ptr<gif::TGIFImage> cropped = gif::CroppedToChanges(source);
    ASSERT_EQ(cropped->FrameCount(), source.FrameCount());
    std::vector<Place> places;
    for (const auto& frame : cropped->Images())
        places.push_back({frame->Left(), frame->Top(), frame->Width(), frame->Height(),
                          frame->ControlExtension()->Disposal()});
    const std::vector<Place> expected = {
        {0, 0, W, H, 1},  // whole, and left for the next to draw over
        {1, 2, 2, 1, 1},  // the two changed pixels
        {0, 0, 1, 1, 1},  // nothing changed: one pixel keeps the frame and its delay
        {0, 0, 3, 3, 1},  // back to the base at (1,2), (2,2) and the new change at (0,0)
        {0, 0, W, H, 0},  // colours of its own: whole
        {0, 0, W, H, 0},  // after such a frame: whole
    };
    EXPECT_EQ(places, expected);
    for (int i = 0; i < cropped->FrameCount(); ++i)
        EXPECT_EQ(cropped->FrameAt(i).ControlExtension()->DelayTime(), 3 + i);
    EXPECT_EQ(cropped->FrameAt(3).ColorMap().Count(), 0);
    EXPECT_EQ(cropped->FrameAt(4).ColorMap().Count(), 3);

    // The source is as it was: its file is the same bytes.
    EXPECT_EQ(FileOf(source), whole);

    const std::vector<uint8_t> file = FileOf(*cropped);
    EXPECT_LT(file.size(), whole.size());
    const GiflibFile wholeRead = DecodeWithGiflib(whole);
    const GiflibFile croppedRead = DecodeWithGiflib(file);
    EXPECT_EQ(croppedRead.loopCount, std::optional<int>(0));
    EXPECT_EQ(ComposeGiflibFrames(croppedRead), ComposeGiflibFrames(wholeRead));
}

} // namespace
