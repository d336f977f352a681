/*
 * Checks the fixed-column text line that stores one message, from writing the fields to looking
 * their names up again. FormatMessageLine lays out effect, font, size, style and text;
 * ReadMessageLine cuts such a line back into trimmed strings, with the text left as it is.
 * ReadSizeField, FindFont and FindName turn those strings into a number and list positions, and
 * ReadMessage yields the finished message from a line and a font list. The expected strings depend
 * on exact column positions, so a changed column width breaks most of the tests here.
 */
#include "render/MessageLine.h"
#include "render/support_print.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace render {
namespace {

TEST(FormatMessageLine, PutsEachFieldInItsColumns)
{
    // The font name has 17 characters but its field only 12, so the cut leaves "Acknowledge" and
    // one blank. The number then ends at offset 27.
    const QString line = FormatMessageLine(QStringLiteral("Wipe left"), QStringLiteral("Acknowledge -BRK-"), 8,
                                           QStringLiteral("Bold"), QStringLiteral("The first message"));
    EXPECT_EQ(line, QStringLiteral("Wipe left   Acknowledge    8   Bold          The first message"));
    // 45 characters come before the text and the text has 17, which makes 62.
    EXPECT_EQ(line.size(), 62);
    EXPECT_EQ(line.mid(12, 11), QStringLiteral("Acknowledge"));
    EXPECT_EQ(line.mid(27, 1), QStringLiteral("8"));
    EXPECT_EQ(line.mid(31, 4), QStringLiteral("Bold"));
    // TextColumn counts from 1 while mid() counts from 0, hence the subtraction: the text starts
    // at offset 45.
    EXPECT_EQ(line.mid(TextColumn - 1), QStringLiteral("The first message"));
}

TEST(FormatMessageLine, PadsSizeToThreeColumnsOnTheLeft)
{
    struct Case {
        int size;
        const char* columns26to28;
    };
    for (const Case& c : {Case{6, "  6"}, Case{12, " 12"}, Case{100, "100"}}) {
        const QString line = FormatMessageLine(QStringLiteral("Hold"), QStringLiteral("Terminal"), c.size,
                                               QStringLiteral("Regular"), QString());
        // Offset 25 is column 26 counted from 1. A three-digit size fills the field and still
        // leaves the blank at offset 24 between font and size.
        EXPECT_EQ(line.mid(25, 3), QLatin1String(c.columns26to28)) << c.size;
        // With an empty text the line keeps its padding up to the text column, so its length is 45
        // whatever the size.
        EXPECT_EQ(line.size(), 45) << c.size;
    }
}

TEST(FormatMessageLine, LongestStyleFillsItsColumnsAndLongTextStaysWhole)
{
    const QString text = QString(1000, QLatin1Char('x'));
    const QString line = FormatMessageLine(QStringLiteral("Roll right"), QStringLiteral("ProggySquareSZ"), 6,
                                           QStringLiteral("Bold Italic"), text);
    // The text has no width limit: 45 columns of fields plus 1000 characters.
    EXPECT_EQ(line.size(), 1045);
    EXPECT_EQ(line.mid(12, 12), QStringLiteral("ProggySquare"));
    EXPECT_EQ(line.mid(31, 11), QStringLiteral("Bold Italic"));
    // "Bold Italic" takes all 11 style columns, so these three blanks are all that separates it
    // from the text.
    EXPECT_EQ(line.mid(42, 3), QStringLiteral("   "));
}

TEST(ReadMessageLine, ReadsBackWhatFormatWrote)
{
    // Blanks at both ends show that the text, unlike the other fields, is returned untrimmed.
    const QString text = QStringLiteral("  leading blanks and trailing  ");
    const MessageFields f = ReadMessageLine(FormatMessageLine(
        QStringLiteral("Wipe left"), QStringLiteral("Acknowledge -BRK-"), 12, QStringLiteral("Bold Italic"), text));
    EXPECT_EQ(f.effect, QStringLiteral("Wipe left"));
    EXPECT_EQ(f.font, QStringLiteral("Acknowledge"));
    // The size field is four characters wide and keeps its blanks: offset 24 plus the three digit
    // columns. ReadSizeField has to cope with the padding.
    EXPECT_EQ(f.sizeField, QStringLiteral("  12"));
    EXPECT_EQ(ReadSizeField(f.sizeField), 12);
    EXPECT_EQ(f.style, QStringLiteral("Bold Italic"));
    EXPECT_EQ(f.text, text);
}

TEST(ReadMessageLine, ColumnsBeyondTheEndAreWhatExists)
{
    struct Case {
        QString line;
        QString effect, font, sizeField, style, text;
    };
    // A line may stop in any field. A field cut short gives the part that is there, such as "Bo",
    // and those after it are empty; no case raises an error.
    const Case cases[] = {
        {QString(), {}, {}, {}, {}, {}},
        {QStringLiteral("Hold"), QStringLiteral("Hold"), {}, {}, {}, {}},
        {QStringLiteral("Rotate      Term"), QStringLiteral("Rotate"), QStringLiteral("Term"), {}, {}, {}},
        {QStringLiteral("Rotate      Terminal       6"), QStringLiteral("Rotate"), QStringLiteral("Terminal"),
         QStringLiteral("   6"), {}, {}},
        {QStringLiteral("Rotate      Terminal       6   Bo"), QStringLiteral("Rotate"),
         QStringLiteral("Terminal"), QStringLiteral("   6"), QStringLiteral("Bo"), {}},
        // 45 characters: the text column starts just beyond the end.
        {QStringLiteral("Rotate      Terminal       6   Regular      "), QStringLiteral("Rotate"),
         QStringLiteral("Terminal"), QStringLiteral("   6"), QStringLiteral("Regular"), {}},
        {QStringLiteral("Rotate      Terminal       6   Regular       x"), QStringLiteral("Rotate"),
         QStringLiteral("Terminal"), QStringLiteral("   6"), QStringLiteral("Regular"), QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        const MessageFields f = ReadMessageLine(c.line);
        EXPECT_EQ(f.effect, c.effect) << c.line.toStdString();
        EXPECT_EQ(f.font, c.font) << c.line.toStdString();
        EXPECT_EQ(f.sizeField, c.sizeField) << c.line.toStdString();
        EXPECT_EQ(f.style, c.style) << c.line.toStdString();
        EXPECT_EQ(f.text, c.text) << c.line.toStdString();
    }
}

TEST(ReadMessageLine, TrimsControlCharactersButNotOtherBlanks)
{
    // Format writes the tab and the code 1 into the line unchanged; the trimming happens on
    // reading. The tab in front of the text must survive, because the text is not trimmed.
    QString line = FormatMessageLine(QStringLiteral("\tHold\x01"), QStringLiteral("Term"), 6,
                                     QStringLiteral("Bold"), QStringLiteral("\ttext"));
    EXPECT_EQ(ReadMessageLine(line).effect, QStringLiteral("Hold"));
    EXPECT_EQ(ReadMessageLine(line).text, QStringLiteral("\ttext"));
    // The no-break space has code 160, above the limit of 32, so it stays part of the style.
    // QString::trimmed() would strip it, and would leave the code 1 used above, so it cannot stand
    // in for this trimming.
    line = FormatMessageLine(QStringLiteral("Hold"), QStringLiteral("Term"), 6, QStringLiteral("\u00a0Bold"),
                             QString());
    EXPECT_EQ(ReadMessageLine(line).style, QStringLiteral("\u00a0Bold"));
}

TEST(TrimControls, RemovesCodesUpTo32FromBothEnds)
{
    EXPECT_EQ(TrimControls(QStringLiteral(" \t\r\n\x1f a b \x01")), QStringLiteral("a b"));
    // Code 0 counts as an ordinary character in a QString, so this string has three characters and
    // loses the two outer ones.
    EXPECT_EQ(TrimControls(QString(QChar(0)) + QStringLiteral("x") + QChar(0)), QStringLiteral("x"));
    // '!' is code 33, the first one that is kept.
    EXPECT_EQ(TrimControls(QStringLiteral("!x!")), QStringLiteral("!x!"));
    // Qt treats a null and an empty QString as equal, so either result passes here.
    EXPECT_EQ(TrimControls(QStringLiteral(" \t ")), QString());
    EXPECT_EQ(TrimControls(QString()), QString());
}

TEST(ReadSizeField, ReadsRightAlignedNumbers)
{
    EXPECT_EQ(ReadSizeField(QStringLiteral("   6")), 6);
    EXPECT_EQ(ReadSizeField(QStringLiteral("  12")), 12);
    EXPECT_EQ(ReadSizeField(QStringLiteral(" 100")), 100);
    // A minus sign is accepted; this function sets no lower limit on the number.
    EXPECT_EQ(ReadSizeField(QStringLiteral("  -5")), -5);
}

TEST(ReadSizeField, RaisesWhenTheFieldIsNoWholeNumber)
{
    // Blanks are allowed around the number but not inside it, and a field without digits is an
    // error rather than zero.
    for (const char* field : {"", "    ", "  x6", " 1 2", " 6.5", "Bold"})
        EXPECT_THROW(ReadSizeField(QLatin1String(field)), std::invalid_argument) << '"' << field << '"';
}

TEST(FindFont, MatchesTheFirstItemThatStartsWithTheName)
{
    // "Terminal" stands last so that finding it (4) differs from the fallback of 0, which
    // "terminal" gets because letter case counts. Prefix matching is what lets a name cut to 12
    // columns, such as "ProggySquare", find its full item.
    const QStringList fonts = {QStringLiteral("Acknowledge -BRK-"), QStringLiteral("Sheldon"),
                               QStringLiteral("Sheldon Narrow"), QStringLiteral("ProggySquareSZ"),
                               QStringLiteral("Terminal")};
    struct Case {
        const char* name;
        int index;
    };
    const Case cases[] = {
        {"Sheldon", 1},         {"Sheldon Narr", 2}, {"ProggySquare", 3}, {"Acknowledge", 0},
        {"Terminal", 4},        {"", 0},             {"terminal", 0},     {"Unknown", 0},
        {"Terminal Bold", 0},  // longer than every item it starts like
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFont(fonts, QLatin1String(c.name)), c.index) << c.name;
    // An empty list also gives 0, so the result is a valid index only if the list has items.
    EXPECT_EQ(FindFont({}, QStringLiteral("Terminal")), 0);

    // A whole name wins over an earlier item it begins.
    const QStringList offered = {QStringLiteral("Terminal"), QStringLiteral("Fixedsys"), QStringLiteral("Fixed"),
                                 QStringLiteral("MisakiGothic2nd"), QStringLiteral("MisakiGothic")};
    // "Fixed" begins "Fixedsys" at 1 but equals the item at 2, so 2 wins. "Fixe" equals none, so
    // the first item it begins, 1, is taken.
    const Case wholeNames[] = {{"Fixed", 2}, {"Fixedsys", 1}, {"Fixe", 1}, {"MisakiGothic", 4}, {"MisakiGothic2", 3}};
    for (const Case& c : wholeNames)
        EXPECT_EQ(FindFont(offered, QLatin1String(c.name)), c.index) << c.name;
}

TEST(FindName, MatchesTheWholeNameInAnyLetterCase)
{
    const QStringList effects = {QStringLiteral("Rotate"), QStringLiteral("Hold"), QStringLiteral("Flash"),
                                 QStringLiteral("Wipe left")};
    struct Case {
        const char* name;
        int index;
    };
    // Unlike FindFont, this lookup takes no prefixes and has no fallback: "Wipe" gives -1, and so
    // does a trailing blank, so the field must be trimmed beforehand.
    const Case cases[] = {{"Rotate", 0}, {"wipe left", 3}, {"WIPE LEFT", 3}, {"hOlD", 1},
                          {"Wipe", -1},  {"Wipe left ", -1}, {"", -1},       {"Flashy", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindName(effects, QLatin1String(c.name)), c.index) << c.name;
}

TEST(ReadMessage, FindsEachFieldInTheListsAndTheFontByItsFullName)
{
    const QStringList fonts = {QStringLiteral("Terminal"), QStringLiteral("Acknowledge -BRK-")};
    struct Case {
        const char* line;
        Message expected;
    };
    // Unknown names do not raise an error: effect and style become -1, which callers must expect,
    // while the font falls back to the first in the list. In the last line nine blanks follow
    // "Regular": four pad the style, three separate, and two belong to the text.
    const Case cases[] = {
        {"wipe LEFT   Acknowledge   12   bold italic   Text",
         {WipeLeft, QStringLiteral("Acknowledge -BRK-"), 12, BoldItalic, QStringLiteral("Text")}},
        // A name that is in no list: no effect, no style, the first font.
        {"Spin        Nowhere        7   Slanted       ",
         {-1, QStringLiteral("Terminal"), 7, -1, QString()}},
        {"Roll down   Term         999   Regular         two  blanks ",
         {RollDown, QStringLiteral("Terminal"), 999, Regular, QStringLiteral("  two  blanks ")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadMessage(QLatin1String(c.line), fonts), c.expected) << c.line;
}

TEST(ReadMessage, WithoutFontListKeepsTheLinesFontName)
{
    // With no list there is nothing to match or fall back to, so the name is passed on as the line
    // has it.
    EXPECT_EQ(ReadMessage(QStringLiteral("Hold        Nowhere        7   Italic        x"), {}).font,
              QStringLiteral("Nowhere"));
}

TEST(ReadMessage, RaisesWhenTheSizeIsNoWholeNumber)
{
    EXPECT_THROW(ReadMessage(QStringLiteral("Hold        Terminal     six   Regular       x"), {}), std::invalid_argument);
    // ReadMessageLine accepts an empty line, but its size field is then empty and ReadSizeField
    // raises, so an empty line is no message.
    EXPECT_THROW(ReadMessage(QString(), {}), std::invalid_argument);
}

TEST(ReadMessage, ReadsBackEveryMessageFormatWrote)
{
    const QStringList fonts = {QStringLiteral("Terminal"), QStringLiteral("ProggySquareSZ")};
    // Counting through the enumerators works only while effects and styles are numbered without
    // gaps, with Rotate and Regular first and RollDown and BoldItalic last.
    for (int effect = Rotate; effect <= RollDown; ++effect)
        for (int style = Regular; style <= BoldItalic; ++style) {
            // Alternating the fonts brings in "ProggySquareSZ", which the line holds only as
            // "ProggySquare"; the comparison succeeds because the font list restores the full
            // name.
            const Message message{effect, fonts[effect % 2], 1 + 90 * style, style, QStringLiteral(" x y ")};
            EXPECT_EQ(ReadMessage(FormatMessageLine(message), fonts), message) << effect << ' ' << style;
        }
}

} // namespace
} // namespace render
