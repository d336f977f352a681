// A font asked for with the rows a sign shows (FontSpec::shownRows) holds only those rows of each
// glyph (the command-line tests bound the memory), and measures and draws on a sign-high bitmap
// exactly what the whole glyphs do: at the top of the line box, and from the text's first lit
// row where a tall line box has no ink in the sign's rows.
#include "support_fonts.h"

#include "surface/Bitmap.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace surface {
namespace {

struct ShownCase {
    const char* family;
    int points;
    bool bold, italic;
    QString text;
    int rows;  // the sign's height
};

FontSpec Shown(const FontSpec& font, int rows)
{
    FontSpec shown = font;
    shown.shownRows = rows;
    return shown;
}

QImage Drawn(const FontSpec& font, int width, int height, int y, const QString& text)
{
    Bitmap b(width, height);
    b.SetFont(font);
    b.SetBrushColor(Black);
    b.TextOut(0, y, text);
    return b.Image();
}

class ShownRowsTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownRowsTest, DrawsWhatTheWholeGlyphsDrawOnTheSign)
{
    const ShownCase& c = GetParam();
    const FontSpec whole = request(QLatin1String(c.family), c.points, c.bold, c.italic);
    const FontSpec shown = Shown(whole, c.rows);
    Bitmap probe, shownProbe;
    probe.SetFont(whole);
    shownProbe.SetFont(shown);
    const int width = probe.TextWidth(c.text);
    ASSERT_GT(width, 0);
    EXPECT_EQ(shownProbe.TextWidth(c.text), width);
    const std::optional<int> top = probe.TextInkTop(c.text);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(shownProbe.TextInkTop(c.text), top);

    // The line box's top rows, the text moved up to its first lit row and then down as centring
    // moves it, and the line box moved down.
    for (const int y : {0, -*top, -*top + 1, -*top + (c.rows - 1) / 2, 1, c.rows / 2})
        EXPECT_EQ(Drawn(shown, width, c.rows, y, c.text), Drawn(whole, width, c.rows, y, c.text))
            << c.family << ' ' << c.points << " at y " << y;
}

// Letters of every height, a fallback's character, one in no font (a box), a mark over its base.
INSTANTIATE_TEST_SUITE_P(
    , ShownRowsTest,
    ::testing::Values(ShownCase{"System", 999, false, false, QStringLiteral("Wg\u0100\u0101"), 40},
                      ShownCase{"System", 200, true, true, QStringLiteral("Hi\u00e9j"), 16},
                      ShownCase{"System", 150, false, false, QStringLiteral("e\u0301\u4e00\U0010fffd"), 24},
                      ShownCase{"Terminal", 48, false, false, QStringLiteral("Open 9-17"), 8},
                      ShownCase{"Terminal", 12, false, false, QStringLiteral("Hg"), 40}),
    [](const ::testing::TestParamInfo<ShownCase>& info) {
        return std::string(info.param.family) + "_" + std::to_string(info.param.points) + "_" +
               std::to_string(info.param.rows);
    });

} // namespace
} // namespace surface
