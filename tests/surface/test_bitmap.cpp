/*
 * Checks the bitmap's creation, filling, copying, format conversion, stretching, masking and
 * change callback, mostly by reading pixels back one at a time. Most tests start from a picture in
 * which each position has its own colour, so that a shifted, swapped or lost pixel cannot pass
 * unnoticed. The rectangle copies run twice, once on the bitmap and once on a plain grid of
 * colours that reads its whole source before it writes, and the two results must be equal. Where a
 * bitmap can be held in several formats, the same expectations are repeated for more than one of
 * them.
 */
#include "surface/Bitmap.h"
#include "support_surface.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using surface::Bitmap;
using surface::Color;
using surface::PixelFormat;
using surface::Rect;

namespace {

// A colour of its own for every position of a small bitmap, so a misplaced pixel shows.
Color patternColor(int x, int y)
{
    // Red depends on x alone and green on y alone, so a wrong colour tells which axis went astray:
    // (2, 1) gives (50,37,102). Blue is at least 100 for the sizes used here, so no pattern pixel
    // equals the black of untouched areas. Larger bitmaps would wrap the uint8_t values and repeat
    // colours.
    return {uint8_t(10 + 20 * x), uint8_t(7 + 30 * y), uint8_t(100 + x * y)};
}

// Reference picture: a plain grid of colours, copied pixel by pixel.
struct Grid {
    int width = 0, height = 0;
    std::vector<Color> cells;

    Grid(int w, int h) : width(w), height(h), cells(size_t(w * h)) {}
    static Grid of(const Bitmap& b)
    {
        Grid g(b.Width(), b.Height());
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.at(x, y) = b.Pixel(x, y);
        return g;
    }
    // There is no bounds check here, so callers must stay in range or ask inside() first.
    Color& at(int x, int y) { return cells[size_t(y * width + x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The size comes from dst alone and srcRect gives only its top left corner, so this models
    // copies of equal size, not stretching. A pixel whose source or target lies outside its grid
    // is skipped, which leaves the target's old colour in place.
    void copy(const Rect& dst, const Grid& src, const Rect& srcRect)
    {
        // The copy matters when src is this same grid, as in the copy-within tests: without it,
        // later reads would see cells already overwritten.
        const Grid before = src;  // source read first
        for (int y = 0; y < dst.Height(); ++y)
            for (int x = 0; x < dst.Width(); ++x) {
                const int sx = srcRect.left + x, sy = srcRect.top + y, dx = dst.left + x, dy = dst.top + y;
                if (before.inside(sx, sy) && inside(dx, dy))
                    at(dx, dy) = before.cells[size_t(sy * before.width + sx)];
            }
    }
    // Width and height take part in the comparison, so a result of the wrong size fails even when
    // the cells agree.
    bool operator==(const Grid&) const = default;
};

// One text line per row, so the actual and expected pictures can be compared by eye in a failure
// message.
std::string describe(const Grid& g)
{
    std::string s;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const Color c = g.cells[size_t(y * g.width + x)];
            s += "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
        }
        s += "\n";
    }
    return s;
}

// Paints each pixel as a 1 x 1 fill, so the tests that use this picture also depend on FillRect
// being right. The brush is left at the colour of the last pixel, and tests that fill afterwards
// set their own.
Bitmap patterned(int w, int h)
{
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            b.SetBrushColor(patternColor(x, y));
            b.FillRect({x, y, x + 1, y + 1});
        }
    return b;
}

} // namespace

TEST(BitmapCreate, NewBitmapIsBlackDeviceFormatOfExactSize)
{
    const Bitmap b(7, 3);
    EXPECT_EQ(b.Width(), 7);
    EXPECT_EQ(b.Height(), 3);
    EXPECT_EQ(b.PixelFormatOf(), PixelFormat::Device);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(b.Pixel(x, y), surface::Black);
    // Seven pixels of 4 bytes need 28 bytes; the check is a lower bound because a row may carry
    // padding.
    EXPECT_GE(b.BytesPerLine(), 7 * 4);
}

TEST(BitmapCreate, DefaultIsEmptyAndSizesToBlackDevice)
{
    Bitmap b;
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.PixelFormatOf(), PixelFormat::Device);
    b.SetSize(4, 2);
    EXPECT_EQ(b.Width(), 4);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Pixel(3, 1), surface::Black);
}

// The conversion comes first so that falling back to the device format on resize would show. The
// pixels probed are the old bottom right corner, then new area to the right, at the far corner and
// below.
TEST(BitmapCreate, SetSizeKeepsFormatAndMakesNewAreaBlack)
{
    Bitmap b = patterned(3, 2);
    b.ConvertTo24();
    b.SetSize(5, 4);
    EXPECT_EQ(b.PixelFormatOf(), PixelFormat::Bits24);
    EXPECT_EQ(b.Pixel(2, 1), patternColor(2, 1));
    EXPECT_EQ(b.Pixel(3, 0), surface::Black);
    EXPECT_EQ(b.Pixel(4, 3), surface::Black);
    EXPECT_EQ(b.Pixel(0, 2), surface::Black);
}

TEST(BitmapCreate, UnallocatableSizeThrowsBadAlloc)
{
    Bitmap b;
    // 2^20 by 2^20 pixels at 4 bytes each would take 2^42 bytes, so the allocation has to fail,
    // and it must surface as an exception instead of an empty bitmap.
    EXPECT_THROW(b.SetSize(1 << 20, 1 << 20), std::bad_alloc);
}

TEST(BitmapPixel, ReadsExactColorsInEveryTrueColorFormat)
{
    // Several of these colours have three different channels, so exchanging red and blue cannot go
    // unnoticed, as it would with greys.
    const std::vector<Color> colors = {{255, 255, 255}, {0, 0, 0}, {1, 2, 3}, {254, 128, 7}, {51, 102, 153}};
    for (bool to24 : {false, true}) {
        Bitmap b(int(colors.size()), 1);
        for (int i = 0; i < int(colors.size()); ++i) {
            b.SetBrushColor(colors[size_t(i)]);
            b.FillRect({i, 0, i + 1, 1});
        }
        if (to24)
            b.ConvertTo24();
        for (int i = 0; i < int(colors.size()); ++i)
            EXPECT_EQ(b.Pixel(i, 0), colors[size_t(i)]) << "pixel " << i << (to24 ? " (24 bits)" : "");
    }
}

// The bitmap is filled with white first, so a read that wrapped round to a neighbouring row would
// return white and fail.
TEST(BitmapPixel, OutsideReadsBlack)
{
    Bitmap b(2, 2);
    b.SetBrushColor(surface::White);
    b.FillRect({0, 0, 2, 2});
    EXPECT_EQ(b.Pixel(-1, 0), surface::Black);
    EXPECT_EQ(b.Pixel(0, 2), surface::Black);
    EXPECT_EQ(b.Pixel(1, 1), surface::White);
}

struct FillCase {
    const char* name;
    Rect rect;
    // Right and bottom are exclusive, so {0, 0, 0, 0} holds no pixel and stands for a fill that
    // changes nothing.
    Rect expected;  // the area that changes, after clipping
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

class BitmapFill : public testing::TestWithParam<FillCase> {};

TEST_P(BitmapFill, FillsTheClippedRectangleOnlyInEveryFormat)
{
    const FillCase& c = GetParam();
    const Color brush{200, 10, 30};
    surface::ColorTable table{};
    // Entry 5 is the only one with the brush colour and the zeroed pixels point at entry 0, which
    // is black. A fill of the indexed bitmap must therefore find entry 5 to read back correctly.
    table[5] = brush;
    const std::vector<uint8_t> zeros(6 * 5, 0);
    const std::vector<std::pair<const char*, Bitmap>> bitmaps = {
        {"device", Bitmap(6, 5)},
        {"24-bit", [] { Bitmap b(6, 5); b.ConvertTo24(); return b; }()},
        {"indexed", Bitmap::Indexed8(6, 5, table, zeros.data(), 6)},
    };
    // Binding by value gives each round its own writable copy of an element of the const list.
    for (auto [format, b] : bitmaps) {
        b.SetBrushColor(brush);
        b.FillRect(c.rect);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool in = x >= c.expected.left && x < c.expected.right && y >= c.expected.top &&
                    y < c.expected.bottom;
                EXPECT_EQ(b.Pixel(x, y), in ? brush : surface::Black) << format << " at " << x << "," << y;
            }
    }
}

// OverTopLeft shows the clipping: {-3, -2, 2, 1} is 5 x 3, but only columns 0 and 1 of row 0 lie
// on the bitmap. EmptyWidth and Inverted have no positive width, so they must paint nothing
// instead of swapping their edges.
INSTANTIATE_TEST_SUITE_P(Cases, BitmapFill,
                         testing::Values(FillCase{"Inside", {1, 1, 4, 3}, {1, 1, 4, 3}},
                                         FillCase{"Whole", {0, 0, 6, 5}, {0, 0, 6, 5}},
                                         FillCase{"OverTopLeft", {-3, -2, 2, 1}, {0, 0, 2, 1}},
                                         FillCase{"OverBottomRight", {4, 3, 10, 10}, {4, 3, 6, 5}},
                                         FillCase{"Around", {-1, -1, 7, 6}, {0, 0, 6, 5}},
                                         FillCase{"Outside", {6, 0, 9, 5}, {0, 0, 0, 0}},
                                         FillCase{"EmptyWidth", {2, 1, 2, 4}, {0, 0, 0, 0}},
                                         FillCase{"Inverted", {4, 3, 1, 1}, {0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both rectangles of each case have the same size, since the model copies one to one while the
// bitmap stretches between unequal sizes.
struct CopyCase {
    const char* name;
    Rect dst;
    Rect src;
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name << " dst " << c.dst << " src " << c.src;
}

class BitmapCopyWithin : public testing::TestWithParam<CopyCase> {};

// Overlap in each direction must act as if the source were read before any write.
TEST_P(BitmapCopyWithin, MatchesReadFirstModel)
{
    const CopyCase& c = GetParam();
    for (bool to24 : {false, true}) {
        Bitmap b = patterned(7, 6);
        if (to24)
            b.ConvertTo24();
        // The model must be taken from b before CopyRect changes it.
        Grid expected = Grid::of(b);
        expected.copy(c.dst, expected, c.src);
        b.CopyRect(c.dst, b, c.src);
        const Grid actual = Grid::of(b);
        EXPECT_EQ(actual, expected) << (to24 ? "24-bit" : "device") << "\nactual:\n"
                                    << describe(actual) << "expected:\n"
                                    << describe(expected);
    }
}

// In Right, target pixel (4, 0) takes the colour of (2, 0), which the same copy replaces with that
// of (0, 0). A plain left to right walk would put the colour of (0, 0) in both; Left, Down and Up
// set the same trap for the other walking orders. In SourceOverEdges, target (0, 0) would read
// (-2, -2) and so keeps its colour, while (2, 2) receives (0, 0).
INSTANTIATE_TEST_SUITE_P(Cases, BitmapCopyWithin,
                         testing::Values(CopyCase{"Right", {2, 0, 7, 6}, {0, 0, 5, 6}},
                                         CopyCase{"Left", {0, 0, 5, 6}, {2, 0, 7, 6}},
                                         CopyCase{"Down", {0, 1, 7, 6}, {0, 0, 7, 5}},
                                         CopyCase{"Up", {0, 0, 7, 5}, {0, 1, 7, 6}},
                                         CopyCase{"DownRight", {1, 1, 6, 5}, {0, 0, 5, 4}},
                                         CopyCase{"UpLeft", {0, 0, 5, 4}, {2, 2, 7, 6}},
                                         CopyCase{"DownLeft", {0, 2, 4, 6}, {3, 0, 7, 4}},
                                         CopyCase{"OntoItself", {1, 1, 4, 4}, {1, 1, 4, 4}},
                                         CopyCase{"ShiftOutRight", {3, 0, 10, 6}, {0, 0, 7, 6}},
                                         CopyCase{"ShiftOutUp", {0, -4, 7, 2}, {0, 0, 7, 6}},
                                         CopyCase{"SourceOverEdges", {0, 0, 9, 8}, {-2, -2, 7, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

class BitmapCopyBetween : public testing::TestWithParam<CopyCase> {};

TEST_P(BitmapCopyBetween, ClipsBothSidesLikeTheModel)
{
    const CopyCase& c = GetParam();
    const Bitmap src = patterned(5, 4);
    Bitmap dst(6, 5);
    // This grey is neither black nor a pattern colour, whose red starts at 10. A target pixel
    // without a source must keep it, so writing black there is caught.
    dst.SetBrushColor({9, 9, 9});
    dst.FillRect({0, 0, 6, 5});
    Grid expected = Grid::of(dst);
    expected.copy(c.dst, Grid::of(src), c.src);
    dst.CopyRect(c.dst, src, c.src);
    const Grid actual = Grid::of(dst);
    EXPECT_EQ(actual, expected) << "actual:\n" << describe(actual) << "expected:\n" << describe(expected);
}

// In BothSidesClip the target loses its left column and all rows below 4, and the source loses its
// top row and its columns past 4. Only (0, 4) and (1, 4) are written, from (3, 0) and (4, 0). In
// NothingLeft the source starts at x = 5, just past a width of 5, so no pixel changes.
INSTANTIATE_TEST_SUITE_P(Cases, BitmapCopyBetween,
                         testing::Values(CopyCase{"Plain", {1, 1, 4, 3}, {0, 0, 3, 2}},
                                         CopyCase{"NegativeDestination", {-2, -1, 3, 3}, {0, 0, 5, 4}},
                                         CopyCase{"NegativeSource", {0, 0, 5, 4}, {-2, -1, 3, 3}},
                                         CopyCase{"DestinationPastEnd", {3, 2, 8, 6}, {0, 0, 5, 4}},
                                         CopyCase{"SourcePastEnd", {0, 0, 5, 4}, {2, 2, 7, 6}},
                                         CopyCase{"BothSidesClip", {-1, 3, 4, 7}, {2, -1, 7, 3}},
                                         CopyCase{"NothingLeft", {0, 0, 2, 2}, {5, 0, 7, 2}},
                                         CopyCase{"FarOff", {-10, -10, -5, -6}, {0, 0, 5, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Random rectangles, within one bitmap and between two, against the read-first model.
TEST(BitmapCopy, RandomRectanglesMatchModel)
{
    // A fixed seed repeats the same rectangles on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(12345);
    // Positions from -4 to 9 reach past both sides of the bitmaps, and a size of 0 brings in empty
    // rectangles.
    std::uniform_int_distribution<int> pos(-4, 9), size(0, 8);
    for (int i = 0; i < 400; ++i) {
        const int w = size(rng), h = size(rng);
        const Rect dst{pos(rng), pos(rng), 0, 0};
        const Rect src{pos(rng), pos(rng), 0, 0};
        // Only the corners are drawn separately; both rectangles share w and h so that no round
        // turns into a stretch.
        const Rect d{dst.left, dst.top, dst.left + w, dst.top + h};
        const Rect s{src.left, src.top, src.left + w, src.top + h};
        Bitmap self = patterned(7, 6);
        if (i % 2)
            self.ConvertTo24();
        Grid expected = Grid::of(self);
        expected.copy(d, expected, s);
        self.CopyRect(d, self, s);
        ASSERT_EQ(Grid::of(self), expected) << "within, dst " << d << " src " << s;

        Bitmap other(6, 7);
        // The source stays in device format, so every third round also converts between formats
        // while clipping.
        if (i % 3 == 0)
            other.ConvertTo24();
        const Bitmap source = patterned(7, 6);
        Grid expectedOther = Grid::of(other);
        expectedOther.copy(d, Grid::of(source), s);
        other.CopyRect(d, source, s);
        ASSERT_EQ(Grid::of(other), expectedOther) << "between, dst " << d << " src " << s;
    }
}

TEST(BitmapCopy, BetweenFormatsKeepsColors)
{
    surface::ColorTable table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    // The twelve indices run from 0 to 11 * 21 = 231, so none wraps and each pixel has its own
    // table entry.
    std::vector<uint8_t> indices(4 * 3);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(i * 21);
    const Bitmap indexed = Bitmap::Indexed8(4, 3, table, indices.data(), 4);
    Bitmap device = patterned(4, 3);
    Bitmap wide = patterned(4, 3);
    wide.ConvertTo24();

    struct Pair {
        const char* name;
        const Bitmap* src;
        bool dstIs24;
    };
    for (const Pair& p : {Pair{"indexed to device", &indexed, false}, Pair{"indexed to 24", &indexed, true},
                          Pair{"device to 24", &device, true}, Pair{"24 to device", &wide, false}}) {
        Bitmap dst(6, 5);
        if (p.dstIs24)
            dst.ConvertTo24();
        // The 4 x 3 block ends exactly at the bottom right corner of the 6 x 5 target, and (1, 1),
        // diagonally next to its first pixel, must stay black.
        dst.CopyRect({2, 2, 6, 5}, *p.src, {0, 0, 4, 3});
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(dst.Pixel(x + 2, y + 2), p.src->Pixel(x, y)) << p.name << " at " << x << "," << y;
        EXPECT_EQ(dst.Pixel(1, 1), surface::Black) << p.name;
    }
}

TEST(BitmapCopy, IntoIndexedPicksTheTableEntryOfEachColor)
{
    surface::ColorTable table{};
    table[3] = {255, 255, 255};
    table[7] = {0, 0, 0};
    // Index 1 is also black, just like 0 and 7, so Pixel could not tell these entries apart. The
    // checks below read the raw indices instead: untouched bytes must still be 1, and a copied
    // black must become 0, not 7.
    const std::vector<uint8_t> ones(4 * 2, 1);
    Bitmap indexed = Bitmap::Indexed8(4, 2, table, ones.data(), 4);
    Bitmap src(2, 1);
    src.SetBrushColor(surface::White);
    src.FillRect({0, 0, 1, 1});
    indexed.CopyRect({1, 1, 3, 2}, src, {0, 0, 2, 1});
    EXPECT_EQ(indexed.ScanLine(1)[1], 3);
    EXPECT_EQ(indexed.ScanLine(1)[2], 0);  // black: the first entry of that colour
    EXPECT_EQ(indexed.ScanLine(1)[0], 1);
    EXPECT_EQ(indexed.ScanLine(0)[1], 1);
}

TEST(BitmapCopy, UnequalSizeStretches)
{
    const Bitmap src = patterned(2, 1);
    Bitmap dst(4, 2);
    // Doubling in both directions makes target columns 0 and 1 show source column 0, and columns 2
    // and 3 show source column 1.
    dst.CopyRect({0, 0, 4, 2}, src, {0, 0, 2, 1});
    EXPECT_EQ(dst.Pixel(1, 1), patternColor(0, 0));
    EXPECT_EQ(dst.Pixel(2, 0), patternColor(1, 0));
}

// Each block changes a copy by a different route (a fill, a copy from the original, a raw row, a
// conversion) and then checks that the original kept its pixels. The routes are tested separately
// because each must detach from storage that copies may share.
TEST(BitmapCopy, WritingOneCopyLeavesTheOtherAlone)
{
    Bitmap a = patterned(3, 3);
    Bitmap b = a;
    b.SetBrushColor(surface::White);
    b.FillRect({0, 0, 3, 3});
    EXPECT_EQ(a.Pixel(1, 1), patternColor(1, 1));

    Bitmap c = a;
    c.CopyRect({0, 0, 2, 3}, a, {1, 0, 3, 3});
    EXPECT_EQ(a.Pixel(0, 0), patternColor(0, 0));
    EXPECT_EQ(c.Pixel(0, 0), patternColor(1, 0));

    Bitmap d = a;
    d.ScanLine(0)[0] = 0xff;
    EXPECT_EQ(a.Pixel(0, 0), patternColor(0, 0));

    Bitmap e = a;
    e.ConvertTo24();
    e.CopyRect({0, 0, 1, 1}, a, {2, 2, 3, 3});
    EXPECT_EQ(a.Pixel(0, 0), patternColor(0, 0));
    EXPECT_EQ(a.PixelFormatOf(), PixelFormat::Device);
}

TEST(BitmapConvert, To24KeepsEveryColor)
{
    surface::ColorTable table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = {uint8_t(i), uint8_t(i ^ 0x5a), uint8_t(255 - i)};
    // 256 pixels use each table index once, so every entry goes through the conversion.
    std::vector<uint8_t> indices(16 * 16);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(i);

    // Channels of 5 or 6 bits may not read back as the 8-bit values set here, so the loop below
    // compares against the source's own Pixel and not against these literals.
    QImage rgb16(3, 1, QImage::Format_RGB16);
    rgb16.setPixel(0, 0, qRgb(255, 255, 255));
    rgb16.setPixel(1, 0, qRgb(0, 0, 0));
    rgb16.setPixel(2, 0, qRgb(248, 252, 8));
    QImage rgb555(2, 1, QImage::Format_RGB555);
    rgb555.setPixel(0, 0, qRgb(8, 16, 248));
    rgb555.setPixel(1, 0, qRgb(255, 255, 255));
    const uint8_t maskBits[] = {0xa0};

    struct Source {
        const char* name;
        Bitmap bitmap;
        PixelFormat format;
    };
    const std::vector<Source> sources = {
        {"device", patterned(5, 4), PixelFormat::Device},
        {"indexed", Bitmap::Indexed8(16, 16, table, indices.data(), 16), PixelFormat::Bits8},
        {"16-bit", Bitmap::FromImage(rgb16), PixelFormat::Bits16},
        {"15-bit", Bitmap::FromImage(rgb555), PixelFormat::Bits15},
        {"1-bit", Bitmap::Mask1(3, 1, maskBits, 1), PixelFormat::Bits1},
        {"32-bit", Bitmap::FromImage(patterned(2, 2).Image().convertToFormat(QImage::Format_ARGB32)),
         PixelFormat::Bits32},
    };
    for (const Source& s : sources) {
        EXPECT_EQ(s.bitmap.PixelFormatOf(), s.format) << s.name;
        // The conversion works on a copy because the unconverted source is still needed for
        // comparison.
        Bitmap converted = s.bitmap;
        converted.ConvertTo24();
        EXPECT_EQ(converted.PixelFormatOf(), PixelFormat::Bits24) << s.name;
        ASSERT_EQ(Grid::of(converted), Grid::of(s.bitmap)) << s.name;
        for (int y = 0; y < converted.Height(); ++y)
            for (int x = 0; x < converted.Width(); ++x) {
                // Reads the row directly to pin down the memory layout: three bytes per pixel, in
                // the order of Color's members. Pixel alone would not notice if storage and
                // reading were both reversed.
                const uint8_t* p = converted.ScanLine(y) + 3 * x;
                const Color c = s.bitmap.Pixel(x, y);
                ASSERT_EQ((Color{p[0], p[1], p[2]}), c) << s.name << " bytes at " << x << "," << y;
            }
    }
    // Full 16-bit white must widen to 255 in each channel; merely shifting the 5 and 6 bits up
    // would give (248,252,248).
    EXPECT_EQ(sources[2].bitmap.Pixel(0, 0), surface::White);
}

TEST(BitmapIndexed, RowsTableAndStride)
{
    surface::ColorTable table{};
    table[0] = {1, 1, 1};
    table[9] = {9, 90, 190};
    table[255] = surface::White;
    // 3 x 2 indices, rows 4 bytes apart (the last byte of each row is padding)
    const uint8_t rows[] = {0, 9, 255, 77, 255, 0, 9, 77};
    // The stride of 4 is what skips the 77s. With a stride of 3, row 1 would begin at the first 77
    // and (0, 1) would not be white.
    const Bitmap b = Bitmap::Indexed8(3, 2, table, rows, 4);
    EXPECT_EQ(b.PixelFormatOf(), PixelFormat::Bits8);
    ASSERT_EQ(b.ColorTableOf().size(), 256u);
    EXPECT_EQ(b.ColorTableOf()[9], table[9]);
    EXPECT_EQ(b.ColorTableOf()[255], surface::White);
    EXPECT_EQ(b.Pixel(0, 0), table[0]);
    EXPECT_EQ(b.Pixel(1, 0), table[9]);
    EXPECT_EQ(b.Pixel(2, 0), surface::White);
    EXPECT_EQ(b.Pixel(0, 1), surface::White);
    EXPECT_EQ(b.Pixel(2, 1), table[9]);
    EXPECT_EQ(b.ScanLine(1)[0], 255);
    EXPECT_EQ(b.ScanLine(1)[2], 9);
    EXPECT_TRUE(Bitmap(2, 2).ColorTableOf().empty());
}

// Both bit orders of one-bit images count as Bits1, and Grayscale8 comes out as Device. Only the
// format is checked, so the images are left without pixel values.
TEST(BitmapFormat, ImagesKeepTheirLayout)
{
    struct Case {
        QImage::Format qt;
        PixelFormat expected;
    };
    for (const Case& c :
         {Case{QImage::Format_Mono, PixelFormat::Bits1}, Case{QImage::Format_MonoLSB, PixelFormat::Bits1},
          Case{QImage::Format_Indexed8, PixelFormat::Bits8}, Case{QImage::Format_RGB555, PixelFormat::Bits15},
          Case{QImage::Format_RGB16, PixelFormat::Bits16}, Case{QImage::Format_RGB888, PixelFormat::Bits24},
          Case{QImage::Format_RGB32, PixelFormat::Device}, Case{QImage::Format_ARGB32, PixelFormat::Bits32},
          Case{QImage::Format_Grayscale8, PixelFormat::Device}}) {
        QImage image(2, 2, c.qt);
        EXPECT_EQ(Bitmap::FromImage(image).PixelFormatOf(), c.expected) << int(c.qt);
    }
}

TEST(BitmapStretch, NearestNeighbourKeepsSharpBlocks)
{
    const Bitmap src = patterned(2, 3);
    Bitmap dst(8, 10);
    dst.StretchDraw({1, 1, 7, 10}, src);  // 3x wide, 3x high
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x) {
            // No upper limit on y is needed because the target rectangle reaches the last row.
            // Inside, x = 4 gives (4 - 1) / 3 = 1, the second source column.
            const bool in = x >= 1 && x < 7 && y >= 1;
            const Color expected = in ? patternColor((x - 1) / 3, (y - 1) / 3) : surface::Black;
            ASSERT_EQ(dst.Pixel(x, y), expected) << x << "," << y;
        }
}

TEST(BitmapStretch, ClippedAndShrunk)
{
    const Bitmap src = patterned(4, 4);
    Bitmap dst(3, 3);
    // The scale has to be counted from the unclipped corner: target (0, 0) is 2 pixels into the
    // rectangle and shows source (1, 1). Scaling from the visible part would start at source (0,
    // 0).
    dst.StretchDraw({-2, -2, 6, 6}, src);  // 2x, hanging over every edge
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dst.Pixel(x, y), patternColor((x + 2) / 2, (y + 2) / 2)) << x << "," << y;

    Bitmap small(2, 2);
    // Sampling at pixel centres explains the odd positions: the centre of target pixel 0 maps to
    // 0.5 * 2 = 1, so source pixel 1 is taken, not 0.
    small.StretchDraw({0, 0, 2, 2}, src);  // half size: one source pixel of each 2x2 block
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(small.Pixel(x, y), patternColor(2 * x + 1, 2 * y + 1)) << x << "," << y;
}

TEST(BitmapStretch, FromIndexedIntoDevice)
{
    surface::ColorTable table{};
    table[1] = surface::White;
    // White lies on the diagonal, so each source pixel becomes a 2 x 2 block and the probes hit
    // both white blocks and a black one.
    const uint8_t rows[] = {1, 0, 0, 1};
    const Bitmap src = Bitmap::Indexed8(2, 2, table, rows, 2);
    Bitmap dst(4, 4);
    dst.StretchDraw({0, 0, 4, 4}, src);
    EXPECT_EQ(dst.Pixel(1, 1), surface::White);
    EXPECT_EQ(dst.Pixel(2, 1), surface::Black);
    EXPECT_EQ(dst.Pixel(3, 3), surface::White);
}

TEST(BitmapMask, KeepsTheTargetWhereTheMaskIsSetAndDrawsElsewhere)
{
    const Bitmap src = patterned(3, 2);
    const uint8_t bits[] = {0xa0, 0x00, 0x40, 0x00};  // row 0: x=0 and x=2; row 1: x=1
    const Bitmap mask = Bitmap::Mask1(3, 2, bits, 2);
    EXPECT_EQ(mask.PixelFormatOf(), PixelFormat::Bits1);
    EXPECT_EQ(mask.Pixel(0, 0), surface::White);
    EXPECT_EQ(mask.Pixel(1, 0), surface::Black);

    Bitmap dst(6, 4);
    dst.SetBrushColor({5, 5, 5});
    dst.FillRect({0, 0, 6, 4});
    // Picture and mask are both 3 x 2 and are doubled together. Target (2, 1) falls in cell (1,
    // 0), whose mask bit is clear, so it takes the picture's colour; (0, 0) has its bit set and
    // stays (5,5,5).
    dst.MaskedDraw({0, 0, 6, 4}, src, mask);
    const bool set[2][3] = {{true, false, true}, {false, true, false}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const Color expected = set[y / 2][x / 2] ? Color{5, 5, 5} : patternColor(x / 2, y / 2);
            ASSERT_EQ(dst.Pixel(x, y), expected) << x << "," << y;
        }
}

TEST(BitmapChange, FiresAfterEveryPixelChangeOnly)
{
    Bitmap b(4, 4);
    int count = 0;
    b.SetOnChange([&] { ++count; });
    const Bitmap other = patterned(2, 2);

    struct Step {
        const char* name;
        std::function<void()> run;
        int fires;
    };
    // The steps share one bitmap and their order matters. The copy at x = 4 misses a bitmap 4 wide
    // but would hit it after the resize to 5, and the second conversion and resize expect 0 only
    // because the first ones have run. Taking a row from the non-const bitmap counts as a change,
    // while the const row in the last step does not. Assignment replaces the pixels but keeps the
    // callback, which fires once.
    const std::vector<Step> steps = {
        {"fill", [&] { b.FillRect({0, 0, 2, 2}); }, 1},
        {"fill outside", [&] { b.FillRect({5, 5, 8, 8}); }, 0},
        {"copy", [&] { b.CopyRect({0, 0, 2, 2}, other, {0, 0, 2, 2}); }, 1},
        {"copy within", [&] { b.CopyRect({1, 1, 3, 3}, b, {0, 0, 2, 2}); }, 1},
        {"copy clipped away", [&] { b.CopyRect({4, 0, 6, 2}, other, {0, 0, 2, 2}); }, 0},
        {"stretch", [&] { b.StretchDraw({0, 0, 4, 4}, other); }, 1},
        {"writable row", [&] { b.ScanLine(0)[0] = 1; }, 1},
        {"convert", [&] { b.ConvertTo24(); }, 1},
        {"convert again", [&] { b.ConvertTo24(); }, 0},
        {"resize", [&] { b.SetSize(5, 5); }, 1},
        {"same size", [&] { b.SetSize(5, 5); }, 0},
        {"assign", [&] { b = other; }, 1},
        {"read", [&] { (void)b.Pixel(0, 0); (void)std::as_const(b).ScanLine(0); }, 0},
    };
    for (const Step& s : steps) {
        // Starting from zero keeps one step's calls out of the next step's count.
        count = 0;
        s.run();
        EXPECT_EQ(count, s.fires) << s.name;
    }
}

TEST(BitmapChange, CopiesDoNotCarryTheCallback)
{
    Bitmap a(2, 2);
    int count = 0;
    a.SetOnChange([&] { ++count; });
    Bitmap b = a;
    // This fill changes pixels and would fire if the callback had come along with the copy.
    b.FillRect({0, 0, 2, 2});
    EXPECT_EQ(count, 0);
}
