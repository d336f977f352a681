// The sign drawn as LEDs or as even blocks: where each LED falls, what each cell holds, and
// that drawing the next frame reuses the picture.
#include "gif/GIFColorMap.h"
#include "preview/LedPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

using preview::LayOut;
using preview::LedLayout;
using preview::LedPicture;
using preview::SignLook;

namespace {

struct LayoutCase {
    QSize sign, area;
    bool even;
    QSize picture;
};

// GoogleTest finds this through argument-dependent lookup and names the failing case with it, so
// it has to stay in the namespace of LayoutCase.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.sign.width() << "x" << c.sign.height() << " LEDs in " << c.area.width() << "x" << c.area.height()
        << (c.even ? " even" : " stretched");
}

class LedEdges : public testing::TestWithParam<LayoutCase> {};

// The n + 1 edges of n cells give n differences, and the set keeps each distinct one once, so
// equal cells leave a single entry.
std::set<int> CellSizes(const std::vector<int>& edges)
{
    std::set<int> sizes;
    for (size_t i = 1; i < edges.size(); ++i)
        sizes.insert(edges[i] - edges[i - 1]);
    return sizes;
}

TEST_P(LedEdges, CoverThePictureEvenlyOrWithinAPixel)
{
    const LayoutCase c = GetParam();
    LedLayout layout;
    LayOut(c.sign, c.area, c.even, layout);
    ASSERT_EQ(layout.x.size(), size_t(c.sign.width()) + 1);
    ASSERT_EQ(layout.y.size(), size_t(c.sign.height()) + 1);
    EXPECT_EQ(layout.x.front(), 0);
    EXPECT_EQ(layout.y.front(), 0);
    EXPECT_EQ(layout.Size(), c.picture);
    for (const auto* edges : {&layout.x, &layout.y}) {
        const std::set<int> sizes = CellSizes(*edges);
        if (c.even) {
            // Both axes are held against the quotient of the widths, so the cells must be square
            // as well: 24 / 8 = 3 has to be the height of the 40 rows too.
            EXPECT_EQ(sizes, (std::set<int>{c.picture.width() / c.sign.width()}));
        } else {
            // The set is sorted, so its ends are the smallest and the largest cell. A sign shrunk
            // from 160 to 100 pixels passes with cells of 0 and 1 pixel.
            EXPECT_LE(*sizes.rbegin() - *sizes.begin(), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LedEdges,
    testing::Values(LayoutCase{{160, 40}, {768, 128}, false, {512, 128}},  // 3 and 4 pixels mixed
                    LayoutCase{{160, 40}, {768, 128}, true, {480, 120}},
                    LayoutCase{{32, 8}, {768, 128}, true, {512, 128}},
                    LayoutCase{{8, 40}, {768, 128}, true, {24, 120}},
                    LayoutCase{{160, 40}, {1536, 256}, true, {960, 240}},
                    LayoutCase{{160, 24}, {1398, 128}, false, {853, 128}},
                    // Narrower than the sign: one pixel per LED, wider than the area.
                    LayoutCase{{160, 40}, {100, 128}, true, {160, 40}},
                    LayoutCase{{160, 40}, {100, 128}, false, {100, 25}}));

// Takes the pixels row by row and needs at least width * height of them; at width 2, entry 3 lands
// in column 1, row 1.
QImage SignOf(int width, int height, const std::vector<QRgb>& pixels)
{
    QImage sign(width, height, QImage::Format_RGB32);
    for (int i = 0; i < width * height; ++i)
        sign.setPixel(i % width, i / width, pixels[size_t(i)]);
    return sign;
}

// The result is opaque, so comparisons mask both sides with 0xFFFFFF to leave alpha out and judge
// the colour alone.
QRgb Rgb(surface::Color c)
{
    return qRgb(c.r, c.g, c.b);
}

constexpr surface::Color Amber{0xFF, 0xBF, 0x00};

TEST(LedPicture, EvenBlocksTakeEachLedsColorOnTheSign)
{
    const std::vector<QRgb> colors = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 0, 0)};
    const QImage sign = SignOf(2, 2, colors);
    LedPicture leds;
    const QImage& picture = leds.Render(sign, SignLook{false, true, Amber}, {23, 31}, 1.0);
    ASSERT_EQ(picture.size(), QSize(22, 22));  // 11 pixels a LED
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x) {
            // Traces a picture pixel back to its LED by whole division: (12, 15) gives 15 / 11 * 2
            // + 12 / 11 = 3, the red one.
            const QRgb source = colors[size_t(y / 11 * 2 + x / 11)];
            const surface::Color shown =
                gif::OnSign({uint8_t(qRed(source)), uint8_t(qGreen(source)), uint8_t(qBlue(source))}, Amber);
            ASSERT_EQ(picture.pixel(x, y) & 0xFFFFFF, Rgb(shown) & 0xFFFFFF) << x << ", " << y;
        }
}

TEST(LedPicture, DotsSitInTheirCellsWithGapsAndSeamsBetweenPanels)
{
    // 16 x 9 LEDs of 8 pixels: two panels across, two rows of panels; the LED at 3, 2 is dark.
    std::vector<QRgb> pixels(16 * 9, qRgb(255, 255, 255));
    // Row 2, column 3 in row order, which is entry 35.
    pixels[2 * 16 + 3] = qRgb(0, 0, 0);
    LedPicture leds;
    const QImage& picture = leds.Render(SignOf(16, 9, pixels), SignLook{true, true, Amber}, {128, 80}, 1.0);
    ASSERT_EQ(picture.size(), QSize(128, 72));
    // Offset 4 samples the middle of each 8-pixel cell, where the dot is; offset 0 samples its
    // corner, which the round dot leaves to the board. Corners lie on multiples of 8, so they
    // never meet the seams at 63.
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 16; ++i) {
            const QRgb dot = picture.pixel(i * 8 + 4, j * 8 + 4) & 0xFFFFFF;
            EXPECT_EQ(dot, Rgb(i == 3 && j == 2 ? preview::UnlitColor : Amber) & 0xFFFFFF) << i << ", " << j;
            EXPECT_EQ(picture.pixel(i * 8, j * 8) & 0xFFFFFF, Rgb(preview::BoardColor) & 0xFFFFFF) << i << ", " << j;
        }
    // Seams: the last column of the 8th LED's cell, the last row of the 8th LED row.
    for (int y = 0; y < 72; ++y)
        EXPECT_EQ(picture.pixel(63, y) & 0xFFFFFF, Rgb(preview::SeamColor) & 0xFFFFFF) << y;
    for (int x = 0; x < 128; ++x)
        EXPECT_EQ(picture.pixel(x, 63) & 0xFFFFFF, Rgb(preview::SeamColor) & 0xFFFFFF) << x;
    // Column 127 also ends an eighth LED, but no panel follows it. Row 70 keeps the sample clear
    // of the horizontal seam at 63.
    EXPECT_EQ(picture.pixel(127, 70) & 0xFFFFFF, Rgb(preview::BoardColor) & 0xFFFFFF) << "no seam at the edge";
}

TEST(LedPicture, OnePixelPerLedKeepsEveryLed)
{
    // The area is narrower than the sign: every LED still gets its pixel, none is dropped.
    std::vector<QRgb> pixels(40 * 2);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 3 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    for (const bool leds : {false, true}) {
        LedPicture picture;
        const QImage& shown = picture.Render(SignOf(40, 2, pixels), SignLook{leds, true, preview::SignLook{}.color},
                                             {30, 10}, 1.0);
        ASSERT_EQ(shown.size(), QSize(40, 2));
        for (int i = 0; i < 80; ++i) {
            // With the default colour white stays white in both looks, whereas a dark LED has a
            // colour of its own in the LED look.
            const QRgb lit = qRgb(255, 255, 255), dark = leds ? Rgb(preview::UnlitColor) : qRgb(0, 0, 0);
            EXPECT_EQ(shown.pixel(i % 40, i / 40) & 0xFFFFFF, (i % 3 == 0 ? lit : dark) & 0xFFFFFF) << i;
        }
    }
}

TEST(LedPicture, TheNextFrameIsDrawnIntoTheSamePicture)
{
    for (const bool leds : {false, true}) {
        LedPicture picture;
        const SignLook look{leds, false, Amber};
        const QImage& first = picture.Render(SignOf(2, 1, {qRgb(255, 255, 255), 0}), look, {300, 100}, 2.0);
        // Only the address is kept, since the second call may change the picture that the first
        // reference names.
        const uchar* bits = first.constBits();
        EXPECT_EQ(first.devicePixelRatio(), 2.0);
        const QImage& next = picture.Render(SignOf(2, 1, {0, qRgb(255, 255, 255)}), look, {300, 100}, 2.0);
        EXPECT_EQ(next.constBits(), bits) << (leds ? "LEDs" : "blocks");
        // The cells are 100 pixels wide, so x = 50 and x = 150 fall in the first and second LED.
        // The first was lit before; an amber pixel here would be left over from the old frame. Its
        // exact dark colour depends on the look.
        EXPECT_NE(next.pixel(50, 50) & 0xFFFFFF, Rgb(Amber) & 0xFFFFFF);
        EXPECT_EQ(next.pixel(150, 50) & 0xFFFFFF, Rgb(Amber) & 0xFFFFFF);
    }
}

} // namespace
