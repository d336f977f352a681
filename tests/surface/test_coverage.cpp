// Every character of a message is drawn from some installed face at the line's height: the
// chosen strike, then the fallbacks, then a box naming nothing.
#include "surface/Bitmap.h"
#include "support_fonts.h"
#include "support_surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace surface;

namespace {

constexpr Color Paper{0, 0, 128};
constexpr Color Ink = White;

// The text drawn at (0, 0) on a canvas of its width and line height, the line box in Paper.
Bitmap drawn(const FontSpec& font, QStringView text)
{
    Bitmap probe;
    probe.SetFont(font);
    Bitmap b(std::max(1, probe.TextWidth(text)), GetFontMetrics(font).height);
    b.SetFont(font);
    b.SetBrushColor(Paper);
    b.TextOut(0, 0, text);
    return b;
}

struct Extent {
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    bool empty() const { return right < left; }
    int height() const { return empty() ? 0 : bottom - top + 1; }
};

Extent inkIn(const Bitmap& b, int x0, int x1)
{
    Extent e;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (b.Pixel(x, y) == Ink) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

QString text(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// Pen position before each character of text and after the last.
std::vector<int> prefixWidths(const FontSpec& font, const QString& s)
{
    Bitmap probe;
    probe.SetFont(font);
    std::vector<int> widths{0};
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!s[i].isHighSurrogate())
            widths.push_back(probe.TextWidth(QStringView(s).left(i + 1)));
    return widths;
}

} // namespace

// Every offered family, size and style draws every printable Latin-1 character with ink, in
// two colours, inside its advance, and no glyph taller than the size asks: round(points * 96 /
// 72) rows, or the height of the strike the size list offers as that size. An outline face
// draws its taller letters (ý, þ, an italic j) smaller to keep to it.
TEST(TextCoverage, EveryOfferedFaceInksPrintableLatin1WithinTheHeight)
{
    QStringList offered = InstalledPreferredFonts();
    for (const QString& family : PixelFontFamilies())
        if (!offered.contains(family, Qt::CaseInsensitive))
            offered << family;
    for (const QString& family : offered) {
        const std::vector<FontReport> reports = EnumFontFamily(family);
        for (int points : ListedSizes(family)) {
            int limit = (points * 96 * 2 + 72) / 144;
            for (const FontReport& r : reports)
                if (ReportPoints(r) == points)
                    limit = std::max(limit, r.height - r.internalLeading);
            for (int style = 0; style < 4; ++style) {
                const FontSpec font = request(family, points, style & 2, style & 1);
                const std::string face = family.toStdString() + " " + std::to_string(points) + "pt style " +
                    std::to_string(style);
                for (char32_t c = 0x21; c <= 0xff; ++c) {
                    if (c >= 0x7f && c <= 0xa0)
                        continue;
                    // Margins of 8 pixels show ink that leaves the advance or the line box.
                    Bitmap probe;
                    probe.SetFont(font);
                    const int advance = probe.TextWidth(text(c));
                    Bitmap b(advance + 16, GetFontMetrics(font).height + 16);
                    b.SetFont(font);
                    b.SetBrushColor(Paper);
                    b.TextOut(8, 8, text(c));
                    for (int y = 0; y < b.Height(); ++y)
                        for (int x = 0; x < b.Width(); ++x) {
                            const Color p = b.Pixel(x, y);
                            ASSERT_TRUE(p == Ink || p == Paper || p == Black)
                                << face << " U+" << std::hex << unsigned(c);
                        }
                    const Extent e = inkIn(b, 0, b.Width());
                    if (!e.empty()) {
                        EXPECT_GE(e.left, 8) << face << " U+" << std::hex << unsigned(c);
                        EXPECT_LT(e.right, 8 + advance) << face << " U+" << std::hex << unsigned(c);
                    }
                    if (c == 0xad)
                        continue;  // the soft hyphen may draw nothing
                    ASSERT_FALSE(e.empty()) << face << " U+" << std::hex << unsigned(c);
                    EXPECT_LE(e.height(), limit) << face << " U+" << std::hex << unsigned(c);
                }
            }
        }
    }
}

// A glyph taller than round(points * 96 / 72) rows gives way where a source that short has the
// character: an outline substitute or fallback draws it at a smaller size, a pixel family takes
// it from a smaller strike of its own or a shorter pixel face. Every character is still drawn,
// and a letter that sits on the baseline still ends on the row its plain twin ends.
TEST(TextCoverage, TallGlyphsKeepToTheHeightWhereAShorterSourceHasThem)
{
    struct Case {
        const char* family;
        int points;
        bool bold;
        bool italic;
        QString tall;  // characters drawn taller than the height before
        QString twin;  // a tall letter and its plain letter that end on one row, if any
    };
    const Case cases[] = {
        {"System", 24, false, false, QStringLiteral("ýĴǰǬḈṨẙ"), QStringLiteral("ĴJ")},
        {"MS Sans Serif", 24, true, true, QStringLiteral("ýĴǰǬḈ"), QStringLiteral("ĴJ")},
        {"MS Sans Serif", 9, false, true, QStringLiteral("jýþ"), {}},
        {"System", 10, false, false, QStringLiteral("þ"), {}},
        {"ClearlyU", 13, false, false, QStringLiteral("ģǗǙǺѮቖ"), QStringLiteral("ǗU")},
        {"Terminus", 10, false, false, QStringLiteral("ǬѮҊأڠ"), {}},
        {"Terminus", 10, true, true, QStringLiteral("ǬʧѮҊ"), {}},
    };
    for (const Case& c : cases) {
        const FontSpec font = request(c.family, c.points, c.bold, c.italic);
        const int height = (c.points * 96 * 2 + 72) / 144;
        const std::string face = std::string(c.family) + " " + std::to_string(c.points) + "pt";
        EXPECT_TRUE(MissingCharacters(font, c.tall).empty()) << face;
        for (char32_t ch : c.tall.toUcs4()) {
            const Bitmap b = drawn(font, text(ch));
            const Extent e = inkIn(b, 0, b.Width());
            ASSERT_FALSE(e.empty()) << face << " U+" << std::hex << unsigned(ch);
            EXPECT_LE(e.height(), height) << face << " U+" << std::hex << unsigned(ch);
        }
        if (c.twin.isEmpty())
            continue;
        const Bitmap tall = drawn(font, c.twin.left(1)), plain = drawn(font, c.twin.mid(1));
        EXPECT_EQ(inkIn(tall, 0, tall.Width()).bottom, inkIn(plain, 0, plain.Width()).bottom) << face;
    }
}

// The default sign text: 8-pixel glyphs, each character inked inside its own advance, the
// accented letters unlike their bases.
TEST(TextCoverage, DefaultSignTextShowsEveryAccentedLetter)
{
    const FontSpec font = request("Terminal", 6);
    const QString message = QStringLiteral("ÄÖÜ é Hg");
    const Bitmap b = drawn(font, message);
    EXPECT_EQ(b.Height(), 8);
    const std::vector<int> at = prefixWidths(font, message);
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (message[i] == u' ')
            continue;
        const Extent e = inkIn(b, at[size_t(i)], at[size_t(i) + 1]);
        EXPECT_FALSE(e.empty()) << "character " << i;
    }
    for (const auto& [accented, base] : {std::pair{u"Ä", u"A"}, {u"Ö", u"O"}, {u"Ü", u"U"}, {u"é", u"e"}}) {
        const Bitmap a = drawn(font, accented), plain = drawn(font, base);
        EXPECT_NE(a.Image(), plain.Image()) << QString::fromUtf16(accented).toStdString();
        EXPECT_LT(inkIn(a, 0, a.Width()).top, inkIn(plain, 0, plain.Width()).top)
            << QString::fromUtf16(accented).toStdString();
    }
}

// Scripts the chosen family lacks come from the fallbacks at the line's height, on its baseline.
TEST(TextCoverage, OtherScriptsDrawFromFallbacksInsideTheLine)
{
    struct Case {
        const char* family;
        int points;
        QString text;
    };
    for (const Case& c :
         {Case{"Terminal", 12, QStringLiteral("日本語テキスト")},
          Case{"Terminal", 6, QStringLiteral("ひらがなカタカナ")},
          Case{"Terminal", 6, QStringLiteral("Ωμέγα Жизнь Łódź")}, Case{"Fixedsys", 6, QStringLiteral("Ωμέγα Жизнь")},
          Case{"Fixedsys", 12, QStringLiteral("한국어 中文")}}) {
        const FontSpec font = request(c.family, c.points);
        EXPECT_TRUE(MissingCharacters(font, c.text).empty()) << c.text.toStdString();
        const Bitmap b = drawn(font, c.text);
        const std::vector<int> at = prefixWidths(font, c.text);
        for (qsizetype i = 0; i < c.text.size(); ++i) {
            if (c.text[i] == u' ')
                continue;
            const Extent e = inkIn(b, at[size_t(i)], at[size_t(i) + 1]);
            EXPECT_FALSE(e.empty()) << c.text.toStdString() << " character " << i;
            EXPECT_LE(e.height(), (c.points * 96 * 2 + 72) / 144) << c.text.toStdString() << " character " << i;
        }
    }
}

// A character no face has is a box over the character height; the rest of the text is drawn
// as without it.
TEST(TextCoverage, CharacterInNoFontIsABox)
{
    for (const char* family : {"Terminal", "Fixedsys", "System"}) {
        const FontSpec font = request(family, 9);
        const QString message = QStringLiteral("A") + text(0x10fffd) + QStringLiteral("B");
        EXPECT_EQ(MissingCharacters(font, message), std::vector<char32_t>{0x10fffd}) << family;
        EXPECT_EQ(MissingCharacters(font, QStringLiteral("AB")), std::vector<char32_t>{}) << family;
        const Bitmap b = drawn(font, message), a = drawn(font, u"A"), c = drawn(font, u"B");
        const std::vector<int> at = prefixWidths(font, message);
        ASSERT_EQ(at.size(), 4u);
        EXPECT_EQ(b.Image().copy(0, 0, at[1], b.Height()), a.Image()) << family;
        EXPECT_EQ(b.Image().copy(at[2], 0, at[3] - at[2], b.Height()), c.Image()) << family;

        const Extent box = inkIn(b, at[1], at[2]);
        ASSERT_FALSE(box.empty()) << family;
        const FontMetrics m = GetFontMetrics(font);
        EXPECT_EQ(box.height(), m.CharacterHeight()) << family;
        EXPECT_EQ(box.bottom, m.height - 1) << family;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x) {
                const bool edge = y == box.top || y == box.bottom || x == box.left || x == box.right;
                EXPECT_EQ(b.Pixel(x, y) == Ink, edge) << family << " at " << x << "," << y;
            }
    }
}

// A combining mark takes no advance and puts its ink over the letter before it; joiners and
// direction marks draw nothing and take no advance.
TEST(TextCoverage, CombiningMarksDrawOverTheirBase)
{
    for (const char* family : {"Terminal", "Fixedsys", "System"}) {
        const FontSpec font = request(family, 12);
        Bitmap probe;
        probe.SetFont(font);
        const QString composed = QStringLiteral("ae\u0301b");
        EXPECT_EQ(probe.TextWidth(composed), probe.TextWidth(u"aeb")) << family;
        EXPECT_EQ(probe.TextWidth(u"a\u200db\u200e"), probe.TextWidth(u"ab")) << family;
        const Bitmap withMark = drawn(font, composed), without = drawn(font, u"aeb");
        const std::vector<int> at = prefixWidths(font, QStringLiteral("aeb"));
        EXPECT_EQ(withMark.Image().copy(0, 0, at[1], withMark.Height()),
                  without.Image().copy(0, 0, at[1], without.Height()))
            << family;
        EXPECT_EQ(withMark.Image().copy(at[2], 0, at[3] - at[2], withMark.Height()),
                  without.Image().copy(at[2], 0, at[3] - at[2], without.Height()))
            << family;
        EXPECT_NE(withMark.Image().copy(at[1], 0, at[2] - at[1], withMark.Height()),
                  without.Image().copy(at[1], 0, at[2] - at[1], without.Height()))
            << family;
        EXPECT_EQ(MissingCharacters(font, composed), std::vector<char32_t>{}) << family;
    }
}

// Bold has more ink than regular at every size; made from the regular strike, it keeps the
// marks of accented letters as apart as regular has them, from each other and from the letter.
// Italic made from the upright strike (Terminal's has no italic) is exactly as wide.
TEST(TextCoverage, BoldAndItalicReadAsSuch)
{
    auto litCount = [](const Bitmap& b) {
        int n = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                n += b.Pixel(x, y) == Ink;
        return n;
    };
    // Lit runs in the top row of the ink, and whether a blank row lies inside the ink.
    auto marks = [](const Bitmap& g) {
        const Extent e = inkIn(g, 0, g.Width());
        int runs = 0;
        for (int x = e.left; x <= e.right; ++x)
            runs += g.Pixel(x, e.top) == Ink && g.Pixel(x - 1, e.top) != Ink;
        bool gap = false;
        for (int y = e.top + 1; y < e.bottom && !gap; ++y) {
            bool blank = true;
            for (int x = 0; x < g.Width(); ++x)
                blank = blank && g.Pixel(x, y) != Ink;
            gap = blank;
        }
        return std::pair{runs, gap};
    };
    const QString pangram = QStringLiteral("Quick brown fox, ÄÖÜ é Hg");
    for (const char* family : {"Terminal", "Fixedsys", "System"}) {
        for (int points : {6, 9, 12}) {
            const std::string face = std::string(family) + " " + std::to_string(points) + "pt";
            EXPECT_GT(litCount(drawn(request(family, points, true), pangram)),
                      litCount(drawn(request(family, points), pangram)) * 6 / 5)
                << face;
            if (std::string(family) == "System")
                continue;  // drawn from an outline bold face
            for (const char16_t* letter : {u"Ä", u"Ö", u"Ü", u"ë"}) {
                const auto regular = marks(drawn(request(family, points), letter));
                const auto bold = marks(drawn(request(family, points, true), letter));
                if (regular.first == 2) {
                    EXPECT_EQ(bold.first, 2) << face << " " << QString::fromUtf16(letter).toStdString() << ": two dots";
                }
                if (regular.second) {
                    EXPECT_TRUE(bold.second)
                        << face << " " << QString::fromUtf16(letter).toStdString() << ": dots apart";
                }
            }
            if (std::string(family) != "Terminal")
                continue;
            Bitmap probe;
            probe.SetFont(request(family, points));
            const int upright = probe.TextWidth(pangram);
            probe.SetFont(request(family, points, false, true));
            EXPECT_EQ(probe.TextWidth(pangram), upright) << face;
        }
    }
}
