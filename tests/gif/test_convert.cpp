/*
 * Checks how pictures become frames of palette indices, mostly by appending a bitmap to an image
 * and reading the new frame's indices, map and cached picture. True-colour pictures are reduced to
 * a cube of six levels per component, with index 36 * red + 6 * green + blue, while indexed
 * pictures keep their own indices and colours. Areas cut from an indexed picture also carry counts
 * per index in some cases. The dithering tests cover both the cube's own routine and the image
 * settings that turn dithering on.
 */
#include "support_model.h"

#include "gif/IndexedCutter.h"
#include "gif/color/ColorCube.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>

#include <numeric>
#include <random>
#include <set>
#include <span>
#include <vector>

using surface::Black;
using surface::Color;
using surface::White;
using testing::Each;
using testing::ElementsAre;

namespace {

// Converts a one-pixel picture, so the answer depends on the colour alone and not on neighbouring
// pixels.
uint8_t IndexAfterConversion(Color c)
{
    gif::TGIFImage image;
    surface::Bitmap bitmap = FilledBitmap(1, 1, c);
    image.AppendFrame(bitmap);
    return image.FrameAt(0).Data()[0];
}

// The division is an integer one: 47 gives 50 / 51 = 0 and 48 gives 51 / 51 = 1. The cases sit on
// both sides of each step. The last one has a different level in each component: 201, 99 and 48
// give levels 4, 2 and 1, hence 144 + 12 + 1 = 157, which would show components taken in the wrong
// order.
TEST(Conversion, MapsEachComponentToLevelVPlus3Div51)
{
    const struct {
        Color color;
        int index;
    } cases[] = {
        {{0, 0, 0}, 0},          {{255, 255, 255}, 215},  {{40, 40, 40}, 0},       {{47, 47, 47}, 0},
        {{48, 48, 48}, 43},      {{98, 98, 98}, 43},      {{99, 99, 99}, 86},      {{128, 128, 128}, 86},
        {{149, 149, 149}, 86},   {{150, 150, 150}, 129},  {{200, 200, 200}, 129},  {{201, 201, 201}, 172},
        {{251, 251, 251}, 172},  {{252, 252, 252}, 215},  {{255, 0, 0}, 180},      {{0, 255, 0}, 30},
        {{0, 0, 255}, 5},        {{48, 0, 0}, 36},        {{0, 48, 0}, 6},         {{0, 0, 48}, 1},
        {{201, 99, 48}, 4 * 36 + 2 * 6 + 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndexAfterConversion(c.color), c.index) << c.color;
}

TEST(Conversion, EveryComponentValueFallsIntoItsLevel)
{
    // The table of levels by component value: 0-47, 48-98, 99-149, 150-200, 201-251, 252-255.
    const int firstOfLevel[] = {0, 48, 99, 150, 201, 252, 256};
    // One row with pixel v holding grey v, so the frame's indices can be looked up by component
    // value.
    std::vector<Color> pixels;
    for (int v = 0; v < 256; ++v)
        pixels.push_back({uint8_t(v), uint8_t(v), uint8_t(v)});
    gif::TGIFImage image;
    surface::Bitmap bitmap = BitmapOf(256, 1, pixels);
    image.AppendFrame(bitmap);
    const uint8_t* indices = image.FrameAt(0).Data();
    // A grey has the same level in all three components, so its index is level * (36 + 6 + 1) = 43
    // * level. The closing 256 in the table ends the last level: level 5 runs from 252 to 255.
    for (int level = 0; level < 6; ++level)
        for (int v = firstOfLevel[level]; v < firstOfLevel[level + 1]; ++v)
            EXPECT_EQ(indices[v], 43 * level) << "value " << v;
}

TEST(Conversion, LocalMapIsTheCubeFollowedByBlack)
{
    gif::TGIFImage image;
    surface::Bitmap bitmap = FilledBitmap(2, 2, White);
    image.AppendFrame(bitmap);
    const gif::TGIFColorMap& map = image.FrameAt(0).ColorMap();
    ASSERT_EQ(map.Count(), 256);
    EXPECT_FALSE(map.Sorted());
    // Neighbouring levels are 51 apart. Entry 214 is 5 * 36 + 5 * 6 + 4, which gives (255, 255,
    // 204), so blue varies fastest.
    const struct {
        int index;
        Color color;
    } entries[] = {{0, {0, 0, 0}},     {1, {0, 0, 51}},        {6, {0, 51, 0}},
                   {36, {51, 0, 0}},   {43, {51, 51, 51}},     {86, {102, 102, 102}},
                   {180, {255, 0, 0}}, {215, {255, 255, 255}}, {214, {255, 255, 204}}};
    for (const auto& e : entries)
        EXPECT_EQ(map.Entry(e.index), e.color) << "entry " << e.index;
    // Six levels of three components fill 216 entries; the other 40 bring the map to 256, which
    // takes 8 bits per pixel.
    for (int i = 216; i < 256; ++i)
        EXPECT_EQ(map.Entry(i), Black) << "entry " << i;
    for (int i = 0; i < 216; ++i)
        EXPECT_EQ(map.Entry(i), gif::ColorCube::Entry(i));
    EXPECT_EQ(image.PixelDepth(), 8);
}

// The screen already has the bitmap's size, so the last two checks show that appending leaves it
// alone. A black picture makes every index 0.
TEST(Conversion, FrameTakesTheBitmapsSizeAtTheOriginWithoutExtensions)
{
    gif::TGIFImage image;
    image.SetScreenWidth(24);
    image.SetScreenHeight(16);
    surface::Bitmap bitmap = FilledBitmap(24, 16, Black);
    image.AppendFrame(bitmap);
    const gif::TGIFSubImage& frame = image.FrameAt(0);
    EXPECT_EQ(frame.Left(), 0);
    EXPECT_EQ(frame.Top(), 0);
    EXPECT_EQ(frame.Width(), 24);
    EXPECT_EQ(frame.Height(), 16);
    EXPECT_EQ(frame.DataSize(), 24u * 16u);
    EXPECT_THAT(IndicesOf(frame), Each(0));
    EXPECT_EQ(frame.Extensions().Count(), 0);
    EXPECT_FALSE(frame.Transparent());
    EXPECT_FALSE(frame.Interlaced());
    EXPECT_EQ(frame.DescriptorPacked(), 0);
    EXPECT_EQ(image.ScreenWidth(), 24);
    EXPECT_EQ(image.ScreenHeight(), 16);
}

// The frame is loaded directly and not appended, yet the image's screen grows to hold it: 3 + 4 =
// 7 wide and 2 + 4 = 6 high.
TEST(Conversion, LoadingIntoAMovedFrameKeepsItsPosition)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    frame.SetLeft(3);
    frame.SetTop(2);
    surface::Bitmap bitmap = FilledBitmap(4, 4, White);
    frame.LoadFromBitmap(bitmap);
    EXPECT_EQ(frame.Left(), 3);
    EXPECT_EQ(frame.Top(), 2);
    EXPECT_EQ(image.ScreenWidth(), 7);
    EXPECT_EQ(image.ScreenHeight(), 6);
}

// An empty bitmap is accepted without an error and still takes a place in the frame list, so
// FrameAt(0) is valid. It gets neither a colour map nor a cached picture.
TEST(Conversion, AnEmptyBitmapGivesAnEmptyFrameWithoutColors)
{
    gif::TGIFImage image;
    surface::Bitmap bitmap;
    image.AppendFrame(bitmap);
    const gif::TGIFSubImage& frame = image.FrameAt(0);
    EXPECT_TRUE(frame.Empty());
    EXPECT_EQ(frame.ColorMap().Count(), 0);
    EXPECT_FALSE(frame.HasBitmap());
}

// The second picture has another size and colour, so leftovers of the first would show in the size
// or the indices. The control extension goes too, and ControlExtension() must then be null rather
// than point at the removed object.
TEST(Conversion, ReloadingReplacesTheWholeContent)
{
    gif::TGIFImage image;
    gif::TGIFSubImage frame(image);
    surface::Bitmap first = FilledBitmap(2, 2, White);
    frame.LoadFromBitmap(first);
    frame.AddExtension(std::make_unique<gif::TGIFGraphicControlExtension>(frame));
    surface::Bitmap second = FilledBitmap(3, 1, Black);
    frame.LoadFromBitmap(second);
    EXPECT_EQ(frame.Width(), 3);
    EXPECT_EQ(frame.Height(), 1);
    EXPECT_THAT(IndicesOf(frame), ElementsAre(0, 0, 0));
    EXPECT_EQ(frame.Extensions().Count(), 0);
    EXPECT_EQ(frame.ControlExtension(), nullptr);
}

// Appending converts the bitmap it is given in place, so the caller sees a new pixel format
// afterwards. The colours stay exact there; only the frame's indices are reduced to the cube.
TEST(Conversion, CallersBitmapBecomes24BitsWithTheSameColors)
{
    const std::vector<Color> pixels = {Black, White, {40, 200, 7}, {1, 2, 3}, {250, 128, 0}, White};
    surface::Bitmap bitmap = BitmapOf(3, 2, pixels);
    ASSERT_EQ(bitmap.PixelFormatOf(), surface::PixelFormat::Device);
    gif::TGIFImage image;
    image.AppendFrame(bitmap);
    EXPECT_EQ(bitmap.PixelFormatOf(), surface::PixelFormat::Bits24);
    EXPECT_EQ(PixelsOf(bitmap), pixels);

    // The renderer goes on drawing on the same, now 24-bit, bitmap.
    bitmap.SetBrushColor(White);
    bitmap.FillRect({0, 0, 3, 2});
    image.AppendFrame(bitmap);
    EXPECT_THAT(IndicesOf(image.FrameAt(1)), Each(215));
    // Read after the bitmap was painted over, to show that the first frame holds its own indices.
    // For example, (40, 200, 7) has levels 0, 3 and 0, giving 18, and (250, 128, 0) has levels 4,
    // 2 and 0, giving 156.
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(0, 215, 6 * 3, 0, 36 * 4 + 6 * 2, 215));
}

TEST(Conversion, OtherTrueColorLayoutsAreReadAs24Bits)
{
    // Each component is 0 or 255, which the 5 and 6 bit channels of the 16-bit formats hold
    // without loss. The expected indices are therefore the same for all three formats.
    const std::vector<Color> pixels = {White, {0, 255, 0}, {255, 0, 0}, Black};
    for (const QImage::Format format : {QImage::Format_RGB16, QImage::Format_RGB555, QImage::Format_ARGB32}) {
        QImage source(2, 2, format);
        for (int i = 0; i < 4; ++i)
            source.setPixel(i % 2, i / 2, qRgb(pixels[size_t(i)].r, pixels[size_t(i)].g, pixels[size_t(i)].b));
        surface::Bitmap bitmap = surface::Bitmap::FromImage(source);
        gif::TGIFImage image;
        image.AppendFrame(bitmap);
        EXPECT_EQ(bitmap.PixelFormatOf(), surface::PixelFormat::Bits24) << format;
        EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(215, 30, 180, 0)) << format;
    }
}

TEST(Conversion, CachedPictureShowsTheCubeColorsOfTheIndices)
{
    const std::vector<Color> pixels = {{40, 40, 40}, {48, 48, 48},    {128, 128, 128},
                                       {251, 0, 99}, {255, 255, 255}, {10, 60, 160}};
    // Each component is replaced by its level times 51: (251, 0, 99) has levels 4, 0 and 2 and
    // shows as (204, 0, 102).
    const std::vector<Color> cube = {{0, 0, 0},     {51, 51, 51},    {102, 102, 102},
                                     {204, 0, 102}, {255, 255, 255}, {0, 51, 153}};
    surface::Bitmap bitmap = BitmapOf(3, 2, pixels);
    gif::TGIFImage image;
    image.AppendFrame(bitmap);
    gif::TGIFSubImage& frame = image.FrameAt(0);
    ASSERT_TRUE(frame.HasBitmap());
    EXPECT_EQ(frame.CachedBitmap()->PixelFormatOf(), surface::PixelFormat::Bits8);
    EXPECT_EQ(PixelsOf(*frame.GetBitmap()), cube);
    EXPECT_EQ(frame.Palette()->Size(), 256);
    // With the cached picture gone, GetBitmap has to build it again from the indices and the map,
    // and the result must look the same.
    frame.DropBitmap();
    EXPECT_EQ(PixelsOf(*frame.GetBitmap()), cube);
}

TEST(Conversion, EightBitBitmapIsTakenWithItsOwnColorTable)
{
    surface::ColorTable table{};
    table[0] = {10, 20, 30};
    table[1] = {200, 100, 50};
    table[7] = White;
    // Index 9 is the padding byte of the first row. If rows were read as 3 bytes apart it would
    // turn up among the frame's indices.
    const uint8_t indices[] = {0, 1, 7, 9, 7, 1, 0, 0};  // rows 3 bytes apart, one padding byte
    surface::Bitmap bitmap = surface::Bitmap::Indexed8(3, 2, table, indices, 4);
    gif::TGIFImage image;
    image.AppendFrame(bitmap);
    const gif::TGIFSubImage& frame = image.FrameAt(0);
    // An indexed bitmap is not converted to 24 bits, and its colours are not moved to the cube:
    // entry 1 stays (200, 100, 50).
    EXPECT_EQ(bitmap.PixelFormatOf(), surface::PixelFormat::Bits8);
    EXPECT_THAT(IndicesOf(frame), ElementsAre(0, 1, 7, 7, 1, 0));
    EXPECT_EQ(frame.ColorMap().Count(), 256);
    EXPECT_EQ(frame.ColorMap().Entry(1), (Color{200, 100, 50}));
    EXPECT_THAT(PixelsOf(*frame.CachedBitmap()), ElementsAre(Color{10, 20, 30}, Color{200, 100, 50}, White, White,
                                                             Color{200, 100, 50}, Color{10, 20, 30}));
}

// The renderer's frames: areas of its indexed strip, taken as they are and counted on the way
// in when they hold the sign's two colours only.
TEST(Conversion, AnAreaOfAnIndexedPictureIsTakenAsItIsWithItsCounts)
{
    const Color pair[] = {Black, White};
    const Color three[] = {Black, White, {255, 0, 0}};
    const uint8_t indices[] = {0, 1, 1, 0, 1, 1, 1, 0, 0, 0, 5, 1};  // 4 x 3
    const struct {
        std::span<const Color> table;
        surface::Rect area;
        std::vector<uint8_t> expected;
        std::vector<uint32_t> counts;
    } cases[] = {
        {pair, {1, 0, 4, 2}, {1, 1, 0, 1, 1, 0}, {2, 4}},
        {pair, {0, 0, 4, 3}, {0, 1, 1, 0, 1, 1, 1, 0, 0, 0, 5, 1}, {}},  // an index outside the map
        {three, {0, 0, 2, 1}, {0, 1}, {}},
    };
    for (const auto& c : cases) {
        const surface::Bitmap bitmap = surface::Bitmap::Indexed8(4, 3, c.table, indices, 4);
        gif::TGIFImage image;
        image.AppendFrame(bitmap, c.area);
        gif::TGIFSubImage& frame = image.FrameAt(0);
        EXPECT_EQ(frame.Width(), c.area.Width());
        EXPECT_EQ(frame.Height(), c.area.Height());
        EXPECT_EQ(IndicesOf(frame), c.expected);
        EXPECT_EQ(EntriesOf(frame.ColorMap()), std::vector<Color>(c.table.begin(), c.table.end()));
        // Taking an area makes no cached picture, unlike appending a whole bitmap.
        EXPECT_EQ(frame.CachedBitmap(), nullptr);
        const std::span<const uint32_t> counts = frame.LoadedIndexCounts();
        // Spans have no == of their own, so the counts are copied to a vector. An empty one means
        // that no counts are known.
        EXPECT_EQ(std::vector<uint32_t>(counts.begin(), counts.end()), c.counts);
    }

    const surface::Bitmap bitmap = surface::Bitmap::Indexed8(4, 3, std::span(pair), indices, 4);
    gif::TGIFImage image;
    image.AppendFrame(bitmap, {0, 0, 2, 2});
    // The counts described the indices as loaded. Changing a pixel makes them stale, so they are
    // dropped.
    image.FrameAt(0).SetPixel(0, 0, 1);
    EXPECT_TRUE(image.FrameAt(0).LoadedIndexCounts().empty());

    // One column too wide, a negative left edge, and an area of no width: each is refused with an
    // exception.
    for (const surface::Rect area : {surface::Rect{0, 0, 5, 1}, surface::Rect{-1, 0, 1, 1}, surface::Rect{2, 2, 2, 3}})
        EXPECT_THROW(image.AppendFrame(bitmap, area), gif::GIFException);
    // Areas are taken from indexed pictures only, so a device bitmap is refused even though the
    // area lies within it.
    const surface::Bitmap rgb = FilledBitmap(2, 2, White);
    EXPECT_THROW(image.AppendFrame(rgb, {0, 0, 1, 1}), gif::GIFException);
}

// Frames cut one after another with their counts worked out once for the whole picture are the
// frames taken area by area: the same indices, map and counts, also where a column holds an index
// outside the pair or an area leaves the rows the cutter counted.
TEST(Conversion, FramesCutFromOnePictureAreThoseTakenAreaByArea)
{
    const Color pair[] = {Black, White};
    const Color three[] = {Black, White, {255, 0, 0}};
    const std::vector<uint8_t> text = {0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0};  // 5 x 4
    std::vector<uint8_t> stray = text;
    // Row 1 starts at entry 5, so column 3 is entry 8. The two-column areas starting at 2 and 3
    // contain it and those starting at 0 and 1 do not, so one cutter must give counts for some
    // frames and none for others.
    stray[8] = 5;  // column 3, row 1
    const struct {
        const char* name;
        std::span<const Color> table;
        // A reference, so text and stray have to outlive the table of cases.
        const std::vector<uint8_t>& indices;
        int top, bottom;  // the rows the cutter is told the frames span
    } cases[] = {
        {"the sign's pair", pair, text, 0, 4},
        {"rows within", pair, text, 1, 3},
        {"an index outside the pair", pair, stray, 0, 4},
        {"three colours", three, text, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const surface::Bitmap bitmap = surface::Bitmap::Indexed8(5, 4, c.table, c.indices.data(), 5);
        const gif::IndexedCutter cutter(bitmap, c.top, c.bottom);
        std::vector<surface::Rect> areas;
        // Left runs from 0 to 3, so neighbouring areas share a column and each inner column is
        // used by two frames.
        for (int left = 0; left + 2 <= 5; ++left)
            areas.push_back({left, c.top, left + 2, c.bottom});
        areas.push_back({0, 0, 5, 1});  // rows the cutter did not count for
        gif::TGIFImage image;
        for (const surface::Rect& area : areas) {
            SCOPED_TRACE(testing::Message() << "columns " << area.left << ".." << area.right << ", rows " << area.top
                                            << ".." << area.bottom);
            // This frame is made for the image but not appended. The last frame of the image is
            // therefore the one AppendFrame took, which serves as the expected result.
            auto cut = std::make_unique<gif::TGIFSubImage>(image);
            cutter.Cut(*cut, area);
            image.AppendFrame(bitmap, area);
            const gif::TGIFSubImage& taken = image.FrameAt(image.FrameCount() - 1);
            EXPECT_EQ(IndicesOf(*cut), IndicesOf(taken));
            EXPECT_EQ(EntriesOf(cut->ColorMap()), EntriesOf(taken.ColorMap()));
            const std::span<const uint32_t> cutCounts = cut->LoadedIndexCounts(), takenCounts = taken.LoadedIndexCounts();
            EXPECT_EQ(std::vector<uint32_t>(cutCounts.begin(), cutCounts.end()),
                      std::vector<uint32_t>(takenCounts.begin(), takenCounts.end()));
        }
    }
}

TEST(Conversion, OneBitBitmapIsReadMostSignificantBitFirst)
{
    // Each row is one byte, of which the upper four bits are pixels: 1011 and then 0100. The lower
    // four are padding.
    const uint8_t bits[] = {0b10110000, 0b01000000};
    surface::Bitmap bitmap = surface::Bitmap::Mask1(4, 2, bits, 1);
    gif::TGIFImage image;
    image.AppendFrame(bitmap);
    const gif::TGIFSubImage& frame = image.FrameAt(0);
    EXPECT_THAT(IndicesOf(frame), ElementsAre(1, 0, 1, 1, 0, 1, 0, 0));
    EXPECT_THAT(EntriesOf(frame.ColorMap()), ElementsAre(Black, White));

    QImage lsb(4, 1, QImage::Format_MonoLSB);
    lsb.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // In this format the lowest bit is the leftmost pixel, so 1101 reads as 1, 0, 1, 1. The bit
    // order must follow the format of the source.
    lsb.scanLine(0)[0] = 0b00001101;
    surface::Bitmap lsbBitmap = surface::Bitmap::FromImage(lsb);
    image.AppendFrame(lsbBitmap);
    EXPECT_THAT(IndicesOf(image.FrameAt(1)), ElementsAre(1, 0, 1, 1));
}

// ---- dithering through the cube

TEST(Dithering, CubeColorsMapToThemselves)
{
    // The 216 cube colours in index order form a picture of 18 x 12. Each has an exact match, so
    // there is no error to pass on and pixel i must come out as index i.
    std::vector<Color> pixels;
    for (int i = 0; i < gif::ColorCube::Size; ++i)
        pixels.push_back(gif::ColorCube::Entry(i));
    std::vector<uint8_t> rgb;
    for (const Color c : pixels)
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    std::vector<uint8_t> out(pixels.size());
    gif::ColorCube::Dither(18, 12, rgb.data(), 18 * 3, out.data());
    std::vector<uint8_t> expected(pixels.size());
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(out, expected);
}

// Neither component is on a level: 128 lies between 102 and 153, and 30 between 0 and 51. A mean
// red of 128 needs about half of the pixels at 153, since 26 / 51 is roughly 0.51. The means may
// be off by 3, because 256 pixels of fixed levels cannot be expected to hit them exactly.
TEST(Dithering, SpreadsTheErrorSoAnAreaKeepsItsMeanColor)
{
    const int width = 16, height = 16;
    std::vector<uint8_t> rgb(size_t(width * height) * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 128;
        rgb[i + 1] = 30;
        rgb[i + 2] = 0;
    }
    std::vector<uint8_t> out(size_t(width * height));
    gif::ColorCube::Dither(width, height, rgb.data(), width * 3, out.data());
    double red = 0, green = 0;
    for (const uint8_t index : out) {
        red += gif::ColorCube::Entry(index).r;
        green += gif::ColorCube::Entry(index).g;
    }
    // Without diffusion every pixel would be (102, 0, 0).
    EXPECT_NEAR(red / out.size(), 128, 3);
    EXPECT_NEAR(green / out.size(), 30, 3);
}

TEST(Dithering, PicturesAreDitheredWhenTheFlagsAskForItOnAnyDisplay)
{
    gif::TGIFImage image;
    // Clears the one flag from the defaults, after which DitherPictures() is true. The rest of the
    // test depends on that, hence the ASSERT.
    image.PaintFlags = gif::GIFPaint::Default & ~gif::GIFPaint::DitherPaletteOnly;
    ASSERT_TRUE(image.DitherPictures());
    // The frames below have no colours of their own, so their indices 0, 1 and 2 refer to these
    // entries in the order they are added. The first two are cube colours, the third is not.
    image.GlobalColorMap().Add(Black);
    image.GlobalColorMap().Add({204, 51, 255});
    image.GlobalColorMap().Add({128, 128, 128});
    auto frame = FrameOf(image, 3, 1, {1, 0, 1});
    EXPECT_THAT(PixelsOf(*frame->GetBitmap()), ElementsAre(Color{204, 51, 255}, Black, Color{204, 51, 255}));
    // The palette is now the bare cube of 216 colours, not the frame's three.
    EXPECT_EQ(frame->Palette()->Size(), gif::ColorCube::Size);
    EXPECT_EQ(image.Palette()->Size(), gif::ColorCube::Size);

    // A grey between two cube levels comes out as a mix of both.
    auto grey = FrameOf(image, 8, 8, std::vector<uint8_t>(64, 2));
    int levels[2] = {0, 0};
    for (const Color c : PixelsOf(*grey->GetBitmap())) {
        // The comparison in the next line is 0 or 1, so levels[0] counts pixels at 102 and
        // levels[1] those at 153. Both must occur, or the grey was merely rounded.
        ASSERT_TRUE(c.r == 102 || c.r == 153) << c;
        ++levels[c.r == 153];
    }
    EXPECT_GT(levels[0], 0);
    EXPECT_GT(levels[1], 0);
}

// Here dithering happens while a true-colour bitmap is loaded, so it shows in the stored indices
// and not just in the picture drawn from them. The cube colour (51, 204, 0) keeps its index, 36 +
// 6 * 4 = 60.
TEST(Dithering, ReductionWithFloydSteinbergKeepsCubeColorsAndMixesOthers)
{
    gif::TGIFImage image;
    image.DitherKind = gif::Dithering::FloydSteinberg;
    surface::Bitmap cube = BitmapOf(2, 1, {{51, 204, 0}, White});
    image.AppendFrame(cube);
    EXPECT_THAT(IndicesOf(image.FrameAt(0)), ElementsAre(36 + 6 * 4, 215));

    surface::Bitmap grey = FilledBitmap(8, 8, {128, 128, 128});
    image.AppendFrame(grey);
    // The set drops repeats and sorts, so the two expected indices can be listed in order. 86 is
    // grey 102 and 129 is grey 153. As the three components are equal, their errors are too, and
    // no coloured entry appears.
    std::set<uint8_t> used(image.FrameAt(1).Data(), image.FrameAt(1).Data() + 64);
    EXPECT_THAT(used, ElementsAre(86, 129));
}

} // namespace

namespace {

// Compares whole rows with ColorCube::Index, pixel by pixel. The widths include 15, 16 and 17, on
// both sides of a multiple of 16, and three rows are used so that a wrong step from one row to the
// next would shift the later pixels.
TEST(Conversion, RowsOfAnyWidthFollowTheRuleForEveryPixel)
{
    // The seed is fixed, so each run tests the same colours and a failure can be repeated. The
    // generator runs on from one width to the next.
    std::mt19937 random(11);
    for (const int width : {1, 15, 16, 17, 37, 160}) {
        std::vector<Color> pixels(size_t(width) * 3);
        for (Color& c : pixels)
            c = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
        surface::Bitmap bitmap = BitmapOf(width, 3, pixels);
        gif::TGIFImage image;
        image.AppendFrame(bitmap);
        const std::vector<uint8_t> indices = IndicesOf(image.FrameAt(0));
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(indices[i], gif::ColorCube::Index(pixels[i]))
                << "width " << width << ", pixel " << i << " " << pixels[i];
    }
}

} // namespace
