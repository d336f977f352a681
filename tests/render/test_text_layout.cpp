// Text in other writing systems at the render layer: the glyph string that is drawn, and the
// frames of whole messages compared with drawings of independently written glyph strings.
#include "render/GraphemeClusters.h"
#include "render/MessageLine.h"
#include "render/Pieces.h"
#include "render/Renderer.h"
#include "render/TextLayout.h"
#include "render/support_frames.h"
#include "render/support_print.h"

#include "gif/GIFImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace render {
namespace {

using namespace render_test;

QString U(const char32_t* text)
{
    return QString::fromUcs4(text);
}

struct LayoutCase {
    const char* name;
    QString logical;
    Direction paragraph;
    QString visual;
};

TEST(VisualText, OrdersAndShapesByTheBidiAlgorithm)
{
    const auto ltr = Direction::LeftToRight, rtl = Direction::RightToLeft;
    const LayoutCase cases[] = {
        {"plain text stays", QStringLiteral("Hello, world!"), ltr, QStringLiteral("Hello, world!")},
        {"emoji stay whole", U(U"a\U0001F600b"), ltr, U(U"a\U0001F600b")},
        {"nothing in a right-to-left paragraph", QString(), rtl, QString()},
        {"Hebrew reversed", U(U"שלום"), rtl, U(U"םולש")},
        // Digits after a right-to-left word join its run (they take the direction of the
        // strong character before them), though their own order stays left to right.
        {"Hebrew run in a left-to-right paragraph", U(U"abc שלום 123"), ltr, U(U"abc 123 םולש")},
        {"Hebrew run between left-to-right words", U(U"abc שלום def"), ltr, U(U"abc םולש def")},
        {"left-to-right word in a right-to-left paragraph", U(U"שלום abc!"), rtl, U(U"!abc םולש")},
        {"numbers keep their order", U(U"שלום 123"), rtl, U(U"123 םולש")},
        {"brackets mirrored", U(U"(שלום)"), rtl, U(U"(םולש)")},
        {"marks stay after their base", U(U"ש\u05B8ל"), rtl, U(U"לש\u05B8")},
        // Seen initial, lam and alef as their final ligature, meem alone (alef does not join to
        // the left); beh initial, teh medial, alef final.
        {"Arabic joining forms", U(U"سلام"), rtl, U(U"\uFEE1\uFEFC\uFEB3")},
        {"Arabic joining forms without ligature", U(U"بتا"), rtl, U(U"\uFE8E\uFE98\uFE91")},
        {"lam-alef ligature alone", U(U"لا"), rtl, U(U"\uFEFB")},
        {"override reverses and is not drawn", U(U"\u202Eabc\u202C"), ltr, U(U"cba")},
        {"marks are not drawn", U(U"a\u200Fb\u200E"), ltr, U(U"ab")},
        // An emoji sequence keeps its reading order, as one picture, where its run is reversed.
        {"flag in a right-to-left paragraph", U(U"ש\U0001F1E9\U0001F1EAל"), rtl, U(U"ל\U0001F1E9\U0001F1EAש")},
        {"joined emoji and a keycap in a right-to-left paragraph",
         U(U"ש\U0001F468\u200D\U0001F469 1\uFE0F\u20E3ל"), rtl,
         U(U"ל1\uFE0F\u20E3 \U0001F468\u200D\U0001F469ש")},
        {"skin tone in a left-to-right paragraph", U(U"a\U0001F44D\U0001F3FDש"), ltr, U(U"a\U0001F44D\U0001F3FDש")},
        {"lone surrogate passes through", U(U"ש") + QChar(0xD83D) + QStringLiteral("x"), rtl,
         QChar(0xD83D) + QStringLiteral("x") + U(U"ש")},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(VisualText(c.logical, c.paragraph), c.visual) << c.name;
}

TEST(ParagraphDirection, FollowsTheFirstStrongCharacter)
{
    EXPECT_EQ(ParagraphDirection(U(U"שלום abc")), Direction::RightToLeft);
    EXPECT_EQ(ParagraphDirection(U(U"123 سلام")), Direction::RightToLeft);
    EXPECT_EQ(ParagraphDirection(U(U"abc שלום")), Direction::LeftToRight);
    EXPECT_EQ(ParagraphDirection(QStringLiteral("123 !")), Direction::LeftToRight);
    EXPECT_EQ(ParagraphDirection(QString()), Direction::LeftToRight);
    // An isolate's content does not decide.
    EXPECT_EQ(ParagraphDirection(U(U"\u2067שלום\u2069 abc")), Direction::LeftToRight);
}

// Unifont, pinned by the install step: a 16-pixel bitmap design with Hebrew, Arabic and the
// Arabic presentation forms.
surface::FontSpec Unifont()
{
    surface::FontSpec font;
    font.name = QStringLiteral("Unifont");
    font.points = 12;
    font.color = surface::White;
    return font;
}

constexpr int SignWidth = 128, SignHeight = 16;

// The still frame of a message drawn in Unifont on a 128 by 16 sign.
Rows StillFrame(const QString& text)
{
    gif::TGIFImage image;
    image.SetScreenWidth(SignWidth);
    image.SetScreenHeight(SignHeight);
    RenderSettings settings;
    settings.vertical = false;
    AddMessage(image, PrepareMessage({Rotate, QStringLiteral("Unifont"), 12, Regular, text}), settings);
    EXPECT_EQ(image.FrameCount(), 1);
    return FramePicture(image, 0);
}

Rows Drawn(const QString& glyphs)
{
    return TextPicture(SignWidth, SignHeight, 0, 0, glyphs, Unifont());
}

struct PixelCase {
    const char* name;
    QString message;
    QString glyphs;         // what is drawn, written out by hand
    bool orderOrFormShows;  // drawing the message as written would give other pixels
};

TEST(MessageInOtherScripts, DrawsTheGlyphsInReadingOrderAndJoinedForms)
{
    const PixelCase cases[] = {
        {"Hebrew, first letter rightmost", U(U"שלום"), U(U"םולש"), true},
        {"mixed directions", U(U"abc שלום 123"), U(U"abc 123 םולש"), true},
        {"Arabic joined", U(U"سلام"), U(U"\uFEE1\uFEFC\uFEB3"), true},
        // A mark drawn over its base may look like the composed letter, or not.
        {"combining accent composed", U(U"e\u0301"), U(U"\u00E9"), false},
    };
    for (const PixelCase& c : cases) {
        const Rows expected = Drawn(c.glyphs);
        // The font must really have these glyphs, and the order or form must show in pixels.
        ASSERT_NE(expected, Black(SignWidth, SignHeight)) << c.name;
        if (c.orderOrFormShows) {
            ASSERT_NE(expected, Drawn(c.message)) << c.name;
        }
        EXPECT_EQ(StillFrame(c.message), expected) << c.name;
    }
}

TEST(MessageInOtherScripts, HoldShowsEachPieceInReadingOrder)
{
    // Two words that do not fit together: the first word read is the first piece, each reversed.
    const QString message = U(U"שלום עולם");
    gif::TGIFImage image;
    image.SetScreenWidth(48);
    image.SetScreenHeight(SignHeight);
    RenderSettings settings;
    settings.vertical = false;
    settings.animate = true;
    settings.shift8 = true;
    AddMessage(image, PrepareMessage({Hold, QStringLiteral("Unifont"), 12, Regular, message}), settings);
    ASSERT_EQ(image.FrameCount(), 2);
    EXPECT_EQ(FramePicture(image, 0), TextPicture(48, SignHeight, 0, 0, U(U"םולש"), Unifont()));
    EXPECT_EQ(FramePicture(image, 1), TextPicture(48, SignHeight, 0, 0, U(U"םלוע"), Unifont()));
}

TEST(PrepareMessage, HoldsTheTextComposedAndInDrawingOrderAndTheFontInTheStyle)
{
    const PreparedMessage prepared =
        PrepareMessage({WipeUp, QStringLiteral("Unifont"), 9, BoldItalic, U(U"e\u0301 שלום")});
    EXPECT_EQ(prepared.effect, WipeUp);
    EXPECT_EQ(prepared.text, U(U"\u00E9 שלום"));
    EXPECT_EQ(prepared.direction, Direction::LeftToRight);
    EXPECT_EQ(prepared.drawn, U(U"\u00E9 םולש"));
    surface::FontSpec font = Unifont();
    font.points = 9;
    font.bold = font.italic = true;
    EXPECT_EQ(prepared.font, font);
    EXPECT_EQ(PrepareMessage({Hold, QStringLiteral("Unifont"), 12, -1, QString()}).font, Unifont());
}

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Random messages of letters from several scripts, marks, emoji sequences, flags and controls,
// on a sign so narrow that nearly every character stands at a piece boundary.
TEST(MessageInOtherScripts, RandomMixesSplitOnClustersAndRender)
{
    const QString parts[] = {
        U(U"a"),         U(U"W"),          U(U" "),          U(U"  "),        U(U"\t"),       U(U"\n"),
        U(U"ש"),         U(U"\u05B8"),     U(U"س"),          U(U"ل"),         U(U"ا"),        U(U"\u064E"),
        U(U"e\u0301"),   U(U"\u0301"),     U(U"\u200D"),     U(U"\u200C"),    U(U"\u202E"),   U(U"\u202B"),
        U(U"\u202C"),    U(U"\u2067"),     U(U"\u2069"),     U(U"\u200F"),    U(U"1"),        U(U"("),
        U(U"\U0001F600"), U(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"), U(U"\U0001F1E9\U0001F1EA"),
        U(U"\u2764\uFE0F"), U(U"\U0001F44D\U0001F3FD"), U(U"中"), U(U"\uFEFF"), QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
    };
    std::mt19937 random(13);
    std::uniform_int_distribution<size_t> pick(0, std::size(parts) - 1);
    std::uniform_int_distribution<int> length(0, 12);

    gif::TGIFImage image;
    image.SetScreenWidth(16);
    image.SetScreenHeight(SignHeight);
    RenderSettings settings;
    settings.animate = true;
    surface::Bitmap measurer;
    measurer.SetFont(Unifont());

    for (int run = 0; run < 3000; ++run) {
        QString message;
        for (int n = length(random); n > 0; --n)
            message += parts[pick(random)];
        const QString text = message.normalized(QString::NormalizationForm_C);
        const Direction direction = ParagraphDirection(text);
        const std::vector<QString> pieces = SplitPieces(text, 16, [&](QStringView s) {
            return measurer.TextWidth(VisualText(s, direction));
        });

        // The pieces are the trimmed text in order, apart from the blanks between them, and
        // each ends on a cluster boundary of the text it was cut from.
        const QString trimmed = TrimControls(text);
        qsizetype at = 0;
        for (const QString& piece : pieces) {
            while (at < trimmed.size() && IsBlank(trimmed[at]))
                ++at;
            const QStringView rest = QStringView(trimmed).mid(at);
            ASSERT_TRUE(rest.startsWith(piece)) << testing::PrintToString(message);
            EXPECT_FALSE(piece.isEmpty() || IsBlank(piece.front())) << testing::PrintToString(message);
            const std::vector<qsizetype> boundaries = ClusterEnds(rest);
            EXPECT_TRUE(std::binary_search(boundaries.begin(), boundaries.end(), piece.size()))
                << testing::PrintToString(message);
            at += piece.size();
        }
        EXPECT_EQ(at, trimmed.size()) << testing::PrintToString(message);

        // Hold appends one frame per piece, and one blank frame for a text of blanks only.
        image.ClearImage();
        image.SetScreenWidth(16);
        image.SetScreenHeight(SignHeight);
        settings.vertical = run % 2 == 0;
        AddMessage(image, PrepareMessage({Hold, QStringLiteral("Unifont"), 12, Regular, message}), settings);
        EXPECT_EQ(image.FrameCount(), std::max(1, int(pieces.size()))) << testing::PrintToString(message);
    }
}

} // namespace
} // namespace render
