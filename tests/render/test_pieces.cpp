#include "render/Pieces.h"
#include "render/support_frames.h"
#include "render/support_print.h"

#include <QList>

#include <gtest/gtest.h>

#include <vector>

namespace render {
namespace {

using Pieces = std::vector<QString>;

// Every code unit is 5 pixels wide, except 'W', which is 40.
int FixedWidth(QStringView s)
{
    int width = 0;
    for (QChar c : s)
        width += c == u'W' ? 40 : 5;
    return width;
}

struct SplitCase {
    const char* name;
    QString text;
    int width;
    Pieces expected;
};

TEST(SplitPieces, CutsByTheRules)
{
    const SplitCase cases[] = {
        {"empty text", QString(), 32, {}},
        {"blanks only", QStringLiteral("  \t "), 32, {}},
        {"fits", QStringLiteral("Hello"), 32, {QStringLiteral("Hello")}},
        {"trimmed first", QStringLiteral("  Hello \t"), 32, {QStringLiteral("Hello")}},
        {"width equal to the sign still fits", QStringLiteral("abcdef"), 30, {QStringLiteral("abcdef")}},
        {"one over the sign", QStringLiteral("abcdefg"), 30, {QStringLiteral("abcdef"), QStringLiteral("g")}},
        {"break at the last space", QStringLiteral("The first message"), 50,
         {QStringLiteral("The first"), QStringLiteral("message")}},
        {"first word wider than the sign", QStringLiteral("Abcdefghij kl"), 32,
         {QStringLiteral("Abcdef"), QStringLiteral("ghij"), QStringLiteral("kl")}},
        {"single character wider than the sign", QStringLiteral("W"), 32, {QStringLiteral("W")}},
        {"two wide characters", QStringLiteral("WW"), 32, {QStringLiteral("W"), QStringLiteral("W")}},
        {"wide character after a narrow one", QStringLiteral("aW"), 32, {QStringLiteral("a"), QStringLiteral("W")}},
        {"wide character after a space", QStringLiteral("a W"), 32, {QStringLiteral("a"), QStringLiteral("W")}},
        {"two spaces before the break", QStringLiteral("ab  cdefg"), 32,
         {QStringLiteral("ab "), QStringLiteral("cdefg")}},
        {"three spaces before the break", QStringLiteral("ab   cdefgh"), 32,
         {QStringLiteral("ab  "), QStringLiteral("cdefgh")}},
        {"space that does not fit", QStringLiteral("abcdef gh"), 30,
         {QStringLiteral("abcdef"), QStringLiteral("gh")}},
        {"tab is no break point", QStringLiteral("ab\tcdefgh"), 32,
         {QStringLiteral("ab\tcde"), QStringLiteral("fgh")}},
        {"remainder trimmed of controls", QStringLiteral("abcdef\t\tgh"), 30,
         {QStringLiteral("abcdef"), QStringLiteral("gh")}},
        {"several pieces", QStringLiteral("one two three four five"), 50,
         {QStringLiteral("one two"), QStringLiteral("three four"), QStringLiteral("five")}},
        {"zero width sign", QStringLiteral("ab c"), 0,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitPieces(c.text, c.width, FixedWidth), c.expected) << c.name;
}

TEST(SplitPieces, NeverCutsAGraphemeCluster)
{
    const QString face = QString::fromUcs4(U"\U0001F600");
    ASSERT_EQ(face.size(), 2);
    const SplitCase cases[] = {
        // The high half still fits, the low half does not: the break moves back before the pair.
        {"pair across the edge", QStringLiteral("abcde") + face + QStringLiteral("f"), 32,
         {QStringLiteral("abcde"), face + QStringLiteral("f")}},
        // Each half alone is wider than the sign: the piece takes the whole pair.
        {"pairs wider than the sign", face + face, 4, {face, face}},
        {"pair that fits whole", QStringLiteral("abcd") + face + QStringLiteral("x"), 32,
         {QStringLiteral("abcd") + face, QStringLiteral("x")}},
        {"pair after the break", QStringLiteral("abcd ") + face + face, 32,
         {QStringLiteral("abcd"), face + face}},
        // The accent does not fit, so its letter goes with it to the next piece.
        {"letter with a combining accent", QStringLiteral("abcde\u0301f"), 28,
         {QStringLiteral("abcd"), QStringLiteral("e\u0301f")}},
    };
    for (const SplitCase& c : cases) {
        const Pieces pieces = SplitPieces(c.text, c.width, FixedWidth);
        EXPECT_EQ(pieces, c.expected) << c.name;
        for (const QString& p : pieces)
            EXPECT_FALSE(p.back().isHighSurrogate()) << c.name;
    }
}

// Widths as a 16-pixel bitmap font draws them: marks and joiners take no cell, characters
// beyond the first plane two cells of 8 pixels, everything else one.
int CellWidth(QStringView s)
{
    int width = 0;
    for (char32_t c : s.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || c == 0x200D || c == 0xFE0F)
            continue;
        width += c > 0xFFFF ? 16 : 8;
    }
    return width;
}

TEST(SplitPieces, KeepsEmojiSequencesAndFlagsWhole)
{
    const QString face = QString::fromUcs4(U"\U0001F600");
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");  // 48 pixels
    const QString germany = QString::fromUcs4(U"\U0001F1E9\U0001F1EA"),
                  france = QString::fromUcs4(U"\U0001F1EB\U0001F1F7");
    const QString thumb = QString::fromUcs4(U"\U0001F44D\U0001F3FD");  // with a skin tone, 32 pixels
    const SplitCase cases[] = {
        {"emoji that does not fit", QStringLiteral("aaa") + face, 32, {QStringLiteral("aaa"), face}},
        {"flag wider than the sign", germany, 24, {germany}},
        {"two flags", germany + france, 32, {germany, france}},
        {"joiner sequence wider than the sign", family, 32, {family}},
        {"joiner sequence after a letter", QStringLiteral("a") + family, 32, {QStringLiteral("a"), family}},
        {"skin tone stays with its hand", thumb + thumb, 24, {thumb, thumb}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitPieces(c.text, c.width, CellWidth), c.expected) << c.name;
}

// Drawn with the sign's font, a flag, a skin-toned thumb and a joined family are each one picture
// of the same width, and a sign as wide as one or two pictures takes them whole.
TEST(SplitPieces, EmojiPicturesAreWholePieces)
{
    const QString germany = QString::fromUcs4(U"\U0001F1E9\U0001F1EA");
    const QString thumb = QString::fromUcs4(U"\U0001F44D\U0001F3FD");
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const MeasureText measure = [](QStringView s) { return render_test::TextWidth(s.toString()); };
    const int picture = render_test::TextWidth(germany);
    EXPECT_EQ(render_test::TextWidth(thumb), picture);
    EXPECT_EQ(render_test::TextWidth(family), picture);
    EXPECT_EQ(render_test::TextWidth(germany + thumb + family), 3 * picture);
    EXPECT_EQ(SplitPieces(germany + thumb + family, picture, measure), (Pieces{germany, thumb, family}));
    EXPECT_EQ(SplitPieces(germany + thumb + family, 2 * picture + 1, measure), (Pieces{germany + thumb, family}));
}

TEST(SplitPieces, MeasuresWholePrefixesNotSumsOfCharacters)
{
    // Each "AV" pair kerns by 3 pixels, so "AVAVAVA" is 26 pixels wide, not 35.
    const MeasureText kerned = [](QStringView s) {
        int width = 5 * int(s.size());
        for (qsizetype i = 1; i < s.size(); ++i)
            if (s[i - 1] == u'A' && s[i] == u'V')
                width -= 3;
        return width;
    };
    EXPECT_EQ(SplitPieces(QStringLiteral("AVAVAVA"), 30, kerned), Pieces{QStringLiteral("AVAVAVA")});

    std::vector<QString> measured;
    const MeasureText recording = [&](QStringView s) {
        measured.push_back(s.toString());
        return FixedWidth(s);
    };
    SplitPieces(QStringLiteral("ab cdefg"), 32, recording);
    const std::vector<QString> expected = {
        QStringLiteral("a"),      QStringLiteral("ab"),      QStringLiteral("ab "),    QStringLiteral("ab c"),
        QStringLiteral("ab cd"),  QStringLiteral("ab cde"),  QStringLiteral("ab cdef"),  // too wide: cut at the space
        QStringLiteral("c"),      QStringLiteral("cd"),      QStringLiteral("cde"),    QStringLiteral("cdef"),
        QStringLiteral("cdefg")};
    EXPECT_EQ(measured, expected);
}

} // namespace
} // namespace render
