/*
 * Checks how Bitmap measures and draws text: widths against ink, clipping, missing characters,
 * bold and italic, and change signals. The usual path is to get a font from request(), paint a
 * bitmap in the brush colour with canvas(), call TextOut, then read the result back through Pixel,
 * lit() or inkExtent(). Where the size depends on the text, a tiny bitmap with the font set
 * measures first and the real one is made from that width. The ink helpers treat pure white as
 * ink, so the tests rely on text coming out white on a brush that is not.
 */
#include "surface/Bitmap.h"
#include "support_fonts.h"
#include "support_surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace surface;

namespace {

constexpr Color Paper{0, 0, 128};  // brush: distinct from black so the line box shows
// No helper here sets a text colour, so the ink checks hold only while fonts from request() draw
// in white.
constexpr Color Ink = White;

// The 95 characters from space (32) to tilde (126). The space has no ink, so callers that draw
// these one at a time must cope with an empty extent.
QString printableAscii()
{
    QString s;
    for (char16_t c = 32; c < 127; ++c)
        s += QChar(c);
    return s;
}

// Fills the whole bitmap, not just the line box, so that pixels the text leaves alone are Paper
// too. The 1 by 1 canvases made below serve only to measure: TextWidth needs the font, not the
// room.
Bitmap canvas(int w, int h, const FontSpec& font)
{
    Bitmap b(w, h);
    b.SetFont(font);
    b.SetBrushColor(Paper);
    b.FillRect({0, 0, w, h});
    return b;
}

// An exact match: a blended pixel would count as unlit, which is why the two-colour check runs
// before drawings are compared with this.
bool lit(const Bitmap& b, int x, int y)
{
    return b.Pixel(x, y) == Ink;
}

// Lit columns and rows of a bitmap: [first, last], or last < first when nothing is lit.
struct Extent {
    // The limits start inverted, so the first lit pixel sets all four through min and max. Check
    // empty() before doing arithmetic on them: bottom - top overflows on an untouched Extent.
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    bool empty() const { return right < left; }
};

// Reads each scan line as 32-bit pixels, so don't pass a bitmap that ConvertTo24 has changed; use
// Pixel for those. The mask drops the top byte, leaving only red, green and blue to decide.
Extent inkExtent(const Bitmap& b)
{
    Extent e;
    for (int y = 0; y < b.Height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(b.ScanLine(y));
        for (int x = 0; x < b.Width(); ++x)
            if ((row[x] & 0xffffff) == 0xffffff) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    }
    return e;
}

struct Face {
    QString family;
    int points;
    bool bold, italic;
    std::string label() const
    {
        return family.toStdString() + " " + std::to_string(points) + "pt" + (bold ? " bold" : "") +
            (italic ? " italic" : "");
    }
};

// Style counts through the four combinations: 0 regular, 1 italic, 2 bold, 3 both.
std::vector<Face> everyListedFace()
{
    std::vector<Face> faces;
    for (const QString& family : InstalledPreferredFonts())
        for (int points : ListedSizes(family))
            for (int style = 0; style < 4; ++style)
                faces.push_back({family, points, (style & 2) != 0, (style & 1) != 0});
    return faces;
}

} // namespace

// Every face the program can offer draws only the brush and the font colour, each glyph lies
// inside its advance, and the string is the glyphs laid side by side at the prefix widths.
TEST(TextEveryFace, TwoColorsAndPrefixWidthsCoverTheDrawing)
{
    const QString text = printableAscii();
    const std::vector<Face> faces = everyListedFace();
    // With no faces the loop would check nothing and the test would still pass.
    ASSERT_FALSE(faces.empty());
    for (const Face& face : faces) {
        SCOPED_TRACE(face.label());
        const FontSpec font = request(face.family, face.points, face.bold, face.italic);
        const FontMetrics m = GetFontMetrics(font);
        // A full line height of spare room on each side, so ink that strays outside the line box
        // lands on the bitmap and is seen instead of being clipped away.
        const int margin = m.height;
        Bitmap probe = canvas(1, 1, font);
        const int total = probe.TextWidth(text);
        const int w = total + 2 * margin, h = m.height + 2 * margin;

        Bitmap whole = canvas(w, h, font);
        whole.TextOut(margin, margin, text);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color c = whole.Pixel(x, y);
                ASSERT_TRUE(c == Paper || c == Ink) << "colour " << c << " at " << x << "," << y;
            }

        // The drawing, rebuilt glyph by glyph at the measured prefix widths.
        Bitmap rebuilt = canvas(w, h, font);
        int sum = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // The i characters before this one, so the first prefix is empty and must measure 0.
            const QString prefix = text.left(i);
            const int prefixWidth = probe.TextWidth(prefix);
            ASSERT_EQ(prefixWidth, sum) << "prefix " << i << " is not the sum of its characters";
            const QString one = text.mid(i, 1);
            const int advance = probe.TextWidth(one);
            Bitmap single = canvas(advance + 2 * margin, h, font);
            single.TextOut(margin, margin, one);
            const Extent e = inkExtent(single);
            if (!e.empty()) {
                ASSERT_GE(e.left, margin) << "'" << one.toStdString() << "' starts left of its pen";
                ASSERT_LT(e.right, margin + advance) << "'" << one.toStdString() << "' passes its advance";
            }
            // Copies only the columns of the glyph's advance, at full height; the checks above
            // have shown that no ink lies outside them. For Terminal at 6 points, with a height of
            // 8 and 5 pixels a character, the glyph at i = 2 goes from columns 8 to 12 of its own
            // bitmap to columns 18 to 22.
            rebuilt.CopyRect({margin + prefixWidth, 0, margin + prefixWidth + advance, h}, single,
                             {margin, 0, margin + advance, h});
            sum += advance;
        }
        // The prefixes in the loop stop one character short of the full text, so the last advance
        // is checked here.
        ASSERT_EQ(total, sum);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(lit(whole, x, y), lit(rebuilt, x, y)) << "at " << x << "," << y;
    }
}

// Drawn alone, every prefix lights nothing at or after x + its width.
TEST(TextEveryFace, NoPrefixPassesItsWidth)
{
    const QString text = printableAscii();
    for (const Face& face : everyListedFace()) {
        if (face.bold || face.italic)
            continue;  // the glyph-by-glyph test above covers the styles
        SCOPED_TRACE(face.label());
        const FontSpec font = request(face.family, face.points);
        const FontMetrics m = GetFontMetrics(font);
        Bitmap b = canvas(1, 1, font);
        const int w = b.TextWidth(text) + 2 * m.height, h = 3 * m.height;
        b = canvas(w, h, font);
        for (qsizetype i = 1; i <= text.size(); ++i) {
            // Wipes the previous prefix, so the extent measured belongs to this one alone.
            b.FillRect({0, 0, w, h});
            const QString prefix = text.left(i);
            b.TextOut(m.height, m.height, prefix);
            const Extent e = inkExtent(b);
            if (!e.empty()) {
                ASSERT_LT(e.right, m.height + b.TextWidth(prefix)) << "prefix of " << i;
            }
        }
    }
}

TEST(TextTerminal, SixPointsLightsAnEightRowBandOnly)
{
    const FontSpec font = request("Terminal", 6);
    Bitmap b = canvas(1, 1, font);
    const QString text = printableAscii();
    // The old 1 by 1 bitmap measures the text before the assignment replaces it.
    b = canvas(b.TextWidth(text) + 20, 40, font);
    b.TextOut(10, 10, text);
    const Extent e = inkExtent(b);
    ASSERT_FALSE(e.empty());
    EXPECT_GE(e.top, 10);
    EXPECT_LE(e.bottom, 17);
    // Both ends are inclusive, so a difference of 6 means at least seven of the rows 10 to 17 span
    // ink.
    EXPECT_GE(e.bottom - e.top, 6) << "whole letters, ascenders to descenders";
    const FontMetrics m = GetFontMetrics(font);
    EXPECT_EQ(m.height, 8);
    EXPECT_EQ(m.internalLeading, 0);
    EXPECT_EQ(m.ascent, 7);
    EXPECT_EQ(b.TextWidth(u"Hello"), 25) << "5 pixels a character";
}

TEST(TextBox, LineBoxTakesTheBrushAndNothingElseChanges)
{
    const FontSpec font = request("Fixedsys", 9);
    Bitmap b(40, 20);
    b.SetFont(font);
    b.SetBrushColor(Paper);
    const int width = b.TextWidth(u"Ab");
    b.TextOut(5, 3, u"Ab");
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // The box is 12 rows high, as 9 points at 96 dots per inch is 9 * 96 / 72 = 12, so it
            // covers rows 3 to 14. This bitmap was never filled, and outside the box it must still
            // be black.
            const bool inBox = x >= 5 && x < 5 + width && y >= 3 && y < 3 + 12;
            const Color c = b.Pixel(x, y);
            if (inBox)
                ASSERT_TRUE(c == Paper || c == Ink) << x << "," << y;
            else
                ASSERT_EQ(c, Black) << x << "," << y;
        }
    // A bare brush box would pass the loop above, so some ink is required as well.
    EXPECT_FALSE(inkExtent(b).empty());
}

struct ClipCase {
    int x, y;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ClipCase.
void PrintTo(const ClipCase& c, std::ostream* os)
{
    *os << "at " << c.x << "," << c.y;
}

class TextClipping : public testing::TestWithParam<ClipCase> {};

// A small bitmap shows exactly its window of the same text drawn on a large one.
TEST_P(TextClipping, SmallBitmapIsAWindowOfALargeOne)
{
    const ClipCase& c = GetParam();
    for (const char* family : {"Terminal", "System"}) {
        SCOPED_TRACE(family);
        const FontSpec font = request(family, 9, true, true);
        // Must exceed the largest negative offset below, so the text's origin stays inside the
        // large bitmap: at x = -40 it still starts at column 20.
        const int pad = 60;
        Bitmap large = canvas(16 + 2 * pad, 10 + 2 * pad, font);
        large.TextOut(c.x + pad, c.y + pad, u"Wg|j");
        Bitmap small = canvas(16, 10, font);
        small.TextOut(c.x, c.y, u"Wg|j");
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(small.Pixel(x, y), large.Pixel(x + pad, y + pad)) << x << "," << y;
    }
}

// Offsets that cut the text at the left, the top, both, and the right and bottom. {15, 9} puts the
// origin on the last pixel of the 16 by 10 bitmap.
INSTANTIATE_TEST_SUITE_P(Positions, TextClipping,
                         testing::Values(ClipCase{0, 0}, ClipCase{-7, 0}, ClipCase{0, -5}, ClipCase{-9, -6},
                                         ClipCase{10, 4}, ClipCase{-40, 0}, ClipCase{3, -15}, ClipCase{15, 9}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(TextCharacters, SurrogatePairIsOneCharacterAndMissingGlyphsMatchInMeasureAndDraw)
{
    for (const char* family : {"Terminal", "Fixedsys", "System"}) {
        SCOPED_TRACE(family);
        const FontSpec font = request(family, 12);
        Bitmap b = canvas(200, 40, font);
        const QString missing = QString(QChar(0xffff));          // a noncharacter: no font has it
        const QString pair = QString::fromUcs4(U"\U0010FFFD");  // plane 16 private use
        const QString lone = QString(QChar(0xd800));
        ASSERT_EQ(pair.size(), 2);
        const int notdef = b.TextWidth(missing);
        EXPECT_GT(notdef, 0);
        EXPECT_EQ(b.TextWidth(pair), notdef);
        EXPECT_EQ(b.TextWidth(lone), notdef);
        // Counting the two halves of the pair separately would add notdef twice here.
        EXPECT_EQ(b.TextWidth(QStringLiteral("A") + pair + QStringLiteral("B")),
                  b.TextWidth(u"A") + notdef + b.TextWidth(u"B"));

        Bitmap a = canvas(200, 40, font);
        a.TextOut(4, 4, missing);
        b.TextOut(4, 4, pair);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
        const Extent e = inkExtent(a);
        // A font's missing-character glyph may be blank, so the bound applies only when there is
        // ink.
        if (!e.empty()) {
            EXPECT_LT(e.right, 4 + notdef);
        }
    }
}

TEST(TextStyles, OwnFacesWhereTheFamilyHasThemSynthesizedElse)
{
    auto width = [](const FontSpec& f) {
        Bitmap b;
        b.SetFont(f);
        return b.TextWidth(u"Hello");
    };
    // Terminus has a bold face of the regular's advance; Spleen has none, so bold is one pixel
    // wider per character.
    EXPECT_EQ(width(request("Fixedsys", 12, true)), width(request("Fixedsys", 12)));
    // "Hello" has five characters, each one pixel wider in bold: 25 becomes 30.
    EXPECT_EQ(width(request("Terminal", 6, true)), width(request("Terminal", 6)) + 5);

    for (const char* family : {"Terminal", "Fixedsys", "System"}) {
        SCOPED_TRACE(family);
        auto drawing = [&](bool bold, bool italic) {
            const FontSpec f = request(family, 12, bold, italic);
            Bitmap b = canvas(80, 30, f);
            b.TextOut(2, 2, u"HIH");
            return b;
        };
        const Bitmap regular = drawing(false, false), bold = drawing(true, false), italic = drawing(false, true);
        int regularInk = 0, boldInk = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x) {
                regularInk += lit(regular, x, y);
                boldInk += lit(bold, x, y);
            }
        EXPECT_GT(boldInk, regularInk);
        // Italic leans right: the top of the 'I' stroke stands right of its foot.
        const Extent r = inkExtent(regular), i = inkExtent(italic);
        ASSERT_FALSE(i.empty());
        // 80 is one past the last column and means none found yet, so each scan keeps the first
        // lit column of its row.
        int topLeft = 80, bottomLeft = 80;
        for (int x = 0; x < 80; ++x) {
            if (lit(italic, x, i.top) && topLeft == 80)
                topLeft = x;
            if (lit(italic, x, i.bottom) && bottomLeft == 80)
                bottomLeft = x;
        }
        EXPECT_GT(topLeft, bottomLeft);
        // The slant moves rows sideways only, so the top row stays where it was.
        EXPECT_EQ(r.top, i.top);
    }
}

// Unifont's regular style is drawn at every multiple of 16 pixels, its medium bitmap face at 16
// only: bold and italic keep the height the size asks for, bold one column wider per letter.
TEST(TextStyles, BoldAndItalicOfAPixelFamilyUseTheStrikeOfTheSizeAskedFor)
{
    for (int points : {12, 24, 36, 48}) {
        // Points to pixels at 96 dots per inch: 12, 24, 36 and 48 give 16, 32, 48 and 64, all
        // multiples of 16.
        const int rows = points * 96 / 72;
        auto drawing = [&](bool bold, bool italic) {
            Bitmap b = canvas(2 * rows, rows, request("Unifont", points, bold, italic));
            b.TextOut(0, 0, u"A");
            return inkExtent(b);
        };
        const Extent regular = drawing(false, false);
        // Starts at 1 because 0 is the regular style being compared against. The bits are the
        // other way round from everyListedFace: here 1 is bold and 2 is italic.
        for (int style = 1; style < 4; ++style) {
            const bool bold = (style & 1) != 0, italic = (style & 2) != 0;
            SCOPED_TRACE(std::to_string(points) + "pt" + (bold ? " bold" : "") + (italic ? " italic" : ""));
            EXPECT_EQ(GetFontMetrics(request("Unifont", points, bold, italic)).height, rows);
            const Extent e = drawing(bold, italic);
            EXPECT_EQ(e.top, regular.top);
            EXPECT_EQ(e.bottom, regular.bottom);
            // Slanting shifts the side edges, so left and right are compared for upright bold
            // only.
            if (bold && !italic) {
                EXPECT_EQ(e.left, regular.left);
                EXPECT_EQ(e.right, regular.right + 1);
            }
        }
    }
}

// The soft hyphen and the other default-ignorable characters, which Unifont pictures as dotted
// boxes, draw nothing and take no width; a mark after one still sits over its base.
TEST(TextCharacters, DefaultIgnorablesDrawNothing)
{
    const FontSpec font = request("Unifont", 12);
    auto drawing = [&](const QString& text) {
        Bitmap b = canvas(40, 16, font);
        b.TextOut(0, 0, text);
        return b;
    };
    const QString plain = QStringLiteral("ab\u0301c");
    const Bitmap expected = drawing(plain);
    Bitmap probe;
    probe.SetFont(font);
    for (char32_t ignorable : {0x00AD, 0x034F, 0x115F, 0x180B, 0x200B, 0x200D, 0x2060, 0x3164, 0xFE0F, 0xFEFF,
                               0xFFA0, 0xE0041, 0xE0100}) {
        // The ignorable goes between the b and its combining acute, so the mark has to reach past
        // it to find its base. fromUcs4 matters for the last two values, which need a surrogate
        // pair.
        const QString text = QStringLiteral("ab") + QString::fromUcs4(&ignorable, 1) + QStringLiteral("\u0301c");
        SCOPED_TRACE(QString::number(uint(ignorable), 16).toStdString());
        EXPECT_EQ(probe.TextWidth(text), probe.TextWidth(plain));
        EXPECT_EQ(drawing(text).Image(), expected.Image());
        // Drawing nothing for these is not the same as lacking them: they must not be reported as
        // missing either.
        EXPECT_EQ(MissingCharacters(font, text), std::vector<char32_t>{});
    }
}

TEST(TextStyles, UnknownNameDrawsLikeSystem)
{
    Bitmap a = canvas(100, 30, request("No Such Family", 10));
    Bitmap b = canvas(100, 30, request("System", 10));
    a.TextOut(1, 1, u"Marquell");
    b.TextOut(1, 1, u"Marquell");
    EXPECT_EQ(a.TextWidth(u"Marquell"), b.TextWidth(u"Marquell"));
    EXPECT_EQ(a.Image(), b.Image());
    // Two blank bitmaps would also compare equal.
    EXPECT_FALSE(inkExtent(a).empty());
}

TEST(TextTarget, SamePixelsOnEveryBitmapLayoutAndChangeIsSignalled)
{
    const FontSpec font = request("Terminal", 6);
    Bitmap device = canvas(40, 10, font);
    Bitmap wide = canvas(40, 10, font);
    wide.ConvertTo24();
    int changes = 0;
    // Set after the fill and the conversion, so that only the TextOut calls below are counted.
    wide.SetOnChange([&] { ++changes; });
    device.TextOut(1, 1, u"LED");
    wide.TextOut(1, 1, u"LED");
    EXPECT_EQ(changes, 1);
    // Compared through Pixel, since the two bitmaps lay out their scan lines differently.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(device.Pixel(x, y), wide.Pixel(x, y)) << x << "," << y;
    // Column 50 is past the 40-pixel width, and the next call has no characters, so neither may
    // add to the count.
    wide.TextOut(50, 0, u"LED");
    wide.TextOut(1, 1, u"");
    EXPECT_EQ(changes, 1) << "nothing drawn, nothing signalled";
}
