// Emoji sequences drawn as one picture from the colour emoji font tools/install-deps.sh pins
// (fonts-noto-color-emoji), reduced to the sign's two colours at the line's height.
#include "surface/Bitmap.h"
#include "surface/emoji/TwoColorPicture.h"
#include "surface/emoji/EmojiSequences.h"
#include "support_fonts.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <array>
#include <string>
#include <vector>

using namespace surface;

namespace {

// Lit pixels of a text drawn alone from the pen position 0, as wide as the text's width.
struct Ink {
    int width = 0, height = 0;
    std::vector<uint8_t> lit;
    bool operator==(const Ink&) const = default;
    int Rows() const  // rows from the first lit to the last
    {
        int top = height, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (lit[size_t(y * width + x)]) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    }
    std::string Md5() const
    {
        return QCryptographicHash::hash(
                   QByteArrayView(reinterpret_cast<const char*>(lit.data()), qsizetype(lit.size())),
                   QCryptographicHash::Md5)
            .toHex()
            .toStdString();
    }
};

Ink Draw(QStringView text, const FontSpec& font)
{
    Bitmap measure(8, 8);
    measure.SetFont(font);
    const int width = measure.TextWidth(text), height = GetFontMetrics(font).height;
    Bitmap canvas(std::max(1, width), height);
    canvas.SetFont(font);
    canvas.SetBrushColor(Black);
    canvas.FillRect({0, 0, std::max(1, width), height});
    canvas.TextOut(0, 0, text);
    Ink ink{width, height, std::vector<uint8_t>(size_t(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ink.lit[size_t(y * width + x)] = canvas.Pixel(x, y) == White ? 1 : 0;
    return ink;
}

// The font's pictures are 136 x 128 pixels: scaled to the line's height, with a blank column.
int PictureWidth(int lineHeight)
{
    return (136 * lineHeight + 64) / 128 + 1;
}

// Drawn as separate texts and set side by side, the width of the parts.
int WidthApart(const std::vector<QString>& parts, const FontSpec& font)
{
    int width = 0;
    for (const QString& part : parts)
        width += Draw(part, font).width;
    return width;
}

// The sign's 8-pixel line (Spleen 5x8) and Unifont's 16 pixels.
std::vector<FontSpec> Lines()
{
    return {request(QStringLiteral("Terminal"), 6), request(QStringLiteral("Unifont"), 12)};
}

struct Sequence {
    const char* name;
    QString text;
    std::vector<QString> parts;      // the characters that draw something of their own
    std::array<const char*, 2> md5;  // per line of Lines()
};

const std::vector<Sequence>& Sequences()
{
    static const std::vector<Sequence> sequences = {
        {"flag DE",
         QStringLiteral(u"\U0001F1E9\U0001F1EA"),
         {QStringLiteral(u"\U0001F1E9"), QStringLiteral(u"\U0001F1EA")},
         {"055b4db495c1b2fbbad7b770653345cb", "725fc41661b7836aa0963c5fa7689772"}},
        {"family",
         QStringLiteral(u"\U0001F468\u200D\U0001F469\u200D\U0001F467"),
         {QStringLiteral(u"\U0001F468"), QStringLiteral(u"\U0001F469"), QStringLiteral(u"\U0001F467")},
         {"d43ba5194b0bf00132fe2b3ac51471e1", "4ebcbf9577de7ff1eb848e7837d0bbb4"}},
        {"thumb, medium skin tone",
         QStringLiteral(u"\U0001F44D\U0001F3FD"),
         {QStringLiteral(u"\U0001F44D"), QStringLiteral(u"\U0001F3FD")},
         {"38475942e6f8a002b4c8352c9907feb5", "b9066fdf3947f3cbd564918b523db90c"}},
        {"keycap 1",
         QStringLiteral(u"1\uFE0F\u20E3"),
         {QStringLiteral(u"1"), QStringLiteral(u"\u20E3")},
         {"3a8f1b65320d8dd020f8c3163c0c5ad1", "6877340c33b274a05464c40ba39da058"}},
    };
    return sequences;
}

} // namespace

// Each sequence is one picture scaled to the line's height: as wide as one of the font's
// pictures, unlike its parts drawn apart, and exactly the pixels pinned here.
TEST(EmojiSequences, EachIsOnePictureOfTheLinesHeight)
{
    const std::vector<FontSpec> lines = Lines();
    for (size_t l = 0; l < lines.size(); ++l) {
        const FontSpec& font = lines[l];
        for (const Sequence& s : Sequences()) {
            SCOPED_TRACE(s.name + (" at " + std::to_string(GetFontMetrics(font).height)) + " px");
            const Ink ink = Draw(s.text, font);
            EXPECT_NE(ink.width, WidthApart(s.parts, font));
            EXPECT_EQ(ink.width, PictureWidth(ink.height));
            EXPECT_EQ(ink.Md5(), s.md5[l]);
        }
    }
}

// A sequence the font has no one picture for is drawn as its first emoji, never as its parts or
// boxes: an emoji joined to one it forms nothing with, a skin tone on an emoji that takes none.
TEST(EmojiSequences, UnknownSequenceFallsBackToItsFirstEmoji)
{
    struct Case {
        const char* name;
        QString sequence, first;
    };
    const std::vector<Case> cases = {
        {"thumb joined to a cat", QStringLiteral(u"\U0001F44D\u200D\U0001F431"), QStringLiteral(u"\U0001F44D")},
        {"dog with a skin tone", QStringLiteral(u"\U0001F436\U0001F3FD"), QStringLiteral(u"\U0001F436")},
    };
    for (const FontSpec& font : Lines())
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Ink first = Draw(c.first, font);
            EXPECT_GT(first.Rows(), 0);
            EXPECT_EQ(Draw(c.sequence, font), first);
            EXPECT_TRUE(MissingCharacters(font, c.sequence).empty());
        }
}

// Emoji outside sequences are drawn as before, from the fallback fonts: a lone regional
// indicator, an emoji with its presentation selector only, and the same before or after a
// sequence in one text.
TEST(EmojiSequences, LoneEmojiAndTheirNeighboursDrawAsBefore)
{
    const QString thumb = QStringLiteral(u"\U0001F44D"), flag = QStringLiteral(u"\U0001F1E9\U0001F1EA");
    for (const FontSpec& font : Lines()) {
        EXPECT_EQ(Draw(QStringLiteral(u"\U0001F44D\uFE0F"), font), Draw(thumb, font));
        EXPECT_NE(Draw(QStringLiteral(u"\U0001F1E9"), font).width, Draw(flag, font).width);
        const Ink line = Draw(QStringLiteral("A") + thumb + flag + QStringLiteral("1"), font);
        EXPECT_EQ(line.width,
                  Draw(QStringLiteral("A") + thumb, font).width + Draw(flag, font).width +
                      Draw(QStringLiteral("1"), font).width);
    }
}

// The pictures' parts are not reported as missing when the sequence draws as one picture.
TEST(EmojiSequences, PartsOfAPictureAreNotMissing)
{
    for (const FontSpec& font : Lines())
        for (const Sequence& s : Sequences())
            EXPECT_EQ(MissingCharacters(font, s.text), std::vector<char32_t>{}) << s.name;
}

// The emoji font draws no letters: it is not offered as a pixel font though it maps digits.
TEST(EmojiSequences, EmojiFontIsNoPixelFont)
{
    ASSERT_TRUE(IsFontInstalled(QStringLiteral("Noto Color Emoji")));
    EXPECT_FALSE(PixelFontFamilies().contains(QStringLiteral("Noto Color Emoji")));
}

TEST(EmojiSequenceLength, Table)
{
    struct Case {
        QString text;
        qsizetype at, length;
    };
    const std::vector<Case> cases = {
        {QStringLiteral(u"\U0001F1E9\U0001F1EA"), 0, 4},
        {QStringLiteral(u"\U0001F1E9\U0001F1EA\U0001F1EB"), 0, 4},
        {QStringLiteral(u"\U0001F1E9a"), 0, 0},
        {QStringLiteral(u"x1\uFE0F\u20E3"), 1, 3},
        {QStringLiteral(u"#\u20E3"), 0, 2},
        {QStringLiteral(u"1\uFE0F"), 0, 0},
        {QStringLiteral(u"\U0001F44D\U0001F3FD!"), 0, 4},
        {QStringLiteral(u"\U0001F44D\uFE0F"), 0, 0},
        {QStringLiteral(u"\U0001F468\u200D\U0001F469\u200D\U0001F467"), 0, 8},
        {QStringLiteral(u"\U0001F3F3\uFE0F\u200D\U0001F308"), 0, 6},
        {QStringLiteral(u"\U0001F468\u200Da"), 0, 0},
        {QStringLiteral(u"a\u200D\U0001F468"), 0, 0},
        {QStringLiteral(u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"), 0, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmojiSequenceLength(c.text, c.at), c.length) << c.text.toStdString();
}

// A picture is scaled by averaging and cut to lit and unlit: clear pixels stay unlit, and of
// the opaque ones those at least half as bright as the picture's mean are lit, however dark the
// picture is as a whole; a picture of one tone is lit wherever it is opaque.
TEST(TwoColorPicture, LightsWhatIsNotMuchDarkerThanThePicture)
{
    // Premultiplied blue, green, red and alpha: a clear left column, the rest in two dark tones.
    constexpr uint8_t C[4] = {0, 0, 0, 0}, Dark[4] = {60, 60, 60, 255}, Darker[4] = {10, 10, 10, 255};
    auto bitmap = [](const std::vector<std::array<const uint8_t*, 4>>& rows) {
        std::vector<uint8_t> pixels;
        for (const auto& row : rows)
            for (const uint8_t* p : row)
                pixels.insert(pixels.end(), p, p + 4);
        return pixels;
    };
    const std::vector<uint8_t> twoTones = bitmap({
        {C, Dark, Dark, Darker},
        {C, Dark, Dark, Darker},
        {C, Darker, Darker, Darker},
        {C, Darker, Darker, Darker},
    });
    const Glyph full = TwoColorPicture({twoTones.data(), 4, 4, 16}, 4);
    EXPECT_EQ(full.advance, 5);
    EXPECT_EQ(std::vector<int>({full.left, full.top, full.width, full.height}), std::vector<int>({1, 0, 2, 2}));
    EXPECT_EQ(full.ink, std::vector<uint8_t>(4, 1));

    // Halved, each pixel averages a 2 x 2 block: the top row is lit, its left pixel though half
    // clear, its right one though half the darker tone; the bottom row is the darker tone.
    const Glyph half = TwoColorPicture({twoTones.data(), 4, 4, 16}, 2);
    EXPECT_EQ(half.advance, 3);
    EXPECT_EQ(std::vector<int>({half.left, half.top, half.width, half.height}), std::vector<int>({0, 0, 2, 1}));
    EXPECT_EQ(half.ink, std::vector<uint8_t>(2, 1));

    const std::vector<uint8_t> oneTone = bitmap({
        {C, Darker, Darker, C},
        {C, Darker, Darker, C},
        {C, C, C, C},
        {C, C, C, C},
    });
    const Glyph single = TwoColorPicture({oneTone.data(), 4, 4, 16}, 4);
    EXPECT_EQ(std::vector<int>({single.left, single.top, single.width, single.height}), std::vector<int>({1, 0, 2, 2}));
    EXPECT_EQ(single.ink, std::vector<uint8_t>(4, 1));
}
