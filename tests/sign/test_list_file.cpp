// List files: the versioned format read back as written, plain lists as before, and every bad
// file refused with one line that says where and why, before anything is returned.
#include "sign/list/InputError.h"
#include "sign/list/ListFile.h"
#include "sign/list/ListInput.h"
#include "sign/list/Printable.h"
#include "sign/list/Utf8.h"
#include "sign/support_bad_lists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace sign {
namespace {

// Runs lists through the writer and the reader and compares what comes out. A SignList goes
// through FormatList and back through ParseList, hand-written bytes go to ParseList alone, and the
// bad lists go through ReadList from a path, because the expected errors name that path. Fonts
// stands for the fonts on offer and is shared by the parsing tests: a versioned list naming a font
// outside it gets a warning, and a plain list's shortened name is completed from it. The last
// tests call the size limit, the UTF-8 check and the escaping helpers directly.
const QStringList Fonts = {QStringLiteral("Terminal"), QStringLiteral("Acknowledge -BRK-"), QStringLiteral("Fixedsys")};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // The ASSERT macros return from the function they stand in, so this one has to be void, and a
    // failure here does not stop the calling test. The file is flushed and closed as it goes out
    // of scope, before the caller reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(ListFileTest, WhatIsWrittenReadsBackEqual)
{
    SignList list;
    // The texts carry what quoting could lose: blanks at both ends, quotes, a backslash, control
    // characters and letters beyond ASCII. Sizes run from 1 to 999. The last text is a null
    // QString, which compares equal to an empty one.
    list.messages = {{"Wipe left", "Acknowledge -BRK-", 8, "Bold", "  \"Quoted\", a \\ and a tab\there  "},
                     {"Roll down", "Fixedsys", 999, "Bold Italic", QString(1000, QChar(0x00E9))},
                     {"Hold", "Terminal", 1, "Regular", QStringLiteral("Grüße مرحبا \r\n\x1b\x7f end")},
                     {"Rotate", "Terminal", 6, "Italic", QString()}};
    // The values go in by position, so a change to the order of the ListSettings fields must be
    // followed here. The empty profile at the end keeps the list in version 1.
    list.settings = {20, 5, 50, true, false, true, true, {0x12, 0xAB, 0x00}, true, true, QString()};
    const QByteArray bytes = FormatList(list);
    const SignList read = ParseList(bytes, QStringLiteral("list"), Fonts);
    EXPECT_EQ(read.messages, list.messages);
    EXPECT_EQ(read.settings, list.settings);
    EXPECT_FALSE(read.plain);
    EXPECT_TRUE(read.warnings.isEmpty());
    // Writing the list just read must give the same bytes, so saving an unchanged list again does
    // not alter the file.
    EXPECT_EQ(FormatList(read), bytes);
    // Text, one line a message, control characters escaped.
    EXPECT_TRUE(bytes.startsWith("marquell-list 1\n"));
    // The header, ten settings and four messages make 15 lines, and one more is written besides.
    // The line break inside the "Hold" text adds none, because it is written as the escapes \r\n.
    EXPECT_EQ(bytes.count('\n'), 16);
    EXPECT_TRUE(bytes.contains("colour #12AB00\n"));
    EXPECT_TRUE(bytes.contains("message \"Hold\" \"Terminal\" 1 \"Regular\" \"Grüße مرحبا \\r\\n\\x1b\\x7f end\"\n"));
}

struct ProfileCase {
    const char* name;
    QString profile;
    QByteArray firstLine;
    QByteArray profileLine;  // as written; empty for none
};

// The profile needs version 2; a list without one stays version 1, byte for byte as before, so
// that a program reading only version 1 still reads it.
TEST(ListFileTest, AProfileIsWrittenInVersion2AndReadsBackEqual)
{
    const ProfileCase cases[] = {
        {"None", QString(), "marquell-list 1\n", QByteArray()},
        {"BuiltIn", QStringLiteral("AWTRIX 3"), "marquell-list 2\n", "profile \"AWTRIX 3\"\n"},
        {"Escaped", QStringLiteral("Shop \"window\"\t\\ café"), "marquell-list 2\n",
         "profile \"Shop \\\"window\\\"\\t\\\\ café\"\n"},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        SignList list;
        list.messages = {{"Hold", "Terminal", 8, "Bold", "Open"}};
        list.settings.widthPanels = 8;
        list.settings.profile = c.profile;
        const QByteArray bytes = FormatList(list);
        EXPECT_TRUE(bytes.startsWith(c.firstLine)) << bytes.toStdString();
        // Only the width is set above, so the other values are the defaults. The default colour is
        // written by name, while #12AB00 in the test before has its hex form. The profile line
        // stands after the settings and before the first message.
        const QByteArray settings = "width 8\nheight 1\ndelay 5\nshift8 no\ncenter yes\nanimate no\nall-messages no\n"
                                    "colour White\nleds no\neven-led-size no\n" + c.profileLine +
                                    "message \"Hold\" \"Terminal\" 8 \"Bold\" \"Open\"\n";
        EXPECT_TRUE(bytes.endsWith(settings)) << bytes.toStdString();
        const SignList read = ParseList(bytes, QStringLiteral("list"), Fonts);
        EXPECT_EQ(read.settings, list.settings);
        EXPECT_EQ(read.messages, list.messages);
        EXPECT_EQ(FormatList(read), bytes);
    }
}

TEST(ListFileTest, AProfileUnknownHereReadsWithAWarningThatNamesItsLine)
{
    const QByteArray bytes = "marquell-list 2\n# the shop's sign\nprofile \"Shop window\"\n"
                             "message \"Hold\" \"Terminal\" 8 \"Bold\" \"Open\"\n";
    const SignList read = ParseList(bytes, QStringLiteral("list"), Fonts);
    EXPECT_EQ(read.settings.profile, QStringLiteral("Shop window"));
    // ParseList does not judge the profile. UnknownProfileWarning does that afterwards, against
    // whichever profiles the caller passes, so the same list can warn with one set and not with
    // another.
    EXPECT_EQ(read.warnings, QStringList());
    EXPECT_EQ(UnknownProfileWarning(read, BuiltInProfiles()),
              QStringLiteral("list:3: sign profile \"Shop window\" is neither built in nor among the user's profiles "
                             "(%1); its limits are not checked")
                  .arg(UserProfilesPath()));
    std::vector<SignProfile> mine = BuiltInProfiles();
    mine.push_back({QStringLiteral("SHOP WINDOW")});
    EXPECT_EQ(UnknownProfileWarning(read, mine), QString());
    // A built-in name in another letter case, and no profile at all, are no warning either.
    SignList other = read;
    other.settings.profile = QStringLiteral("wled MATRIX");
    EXPECT_EQ(UnknownProfileWarning(other, BuiltInProfiles()), QString());
    other.settings.profile.clear();
    EXPECT_EQ(UnknownProfileWarning(other, BuiltInProfiles()), QString());
}

TEST(ListFileTest, SettingsLeftOutAreTheWindowsAtStartUp)
{
    const SignList read = ParseList("marquell-list 1\n\n# a comment\r\ncolour amber\r\n"
                                    "message \"hold\" \"Missing\" 12 \"bold\" \"x\"\n",
                                    QStringLiteral("list"), Fonts);
    ListSettings expected;
    expected.color = {0xFF, 0xBF, 0x00};
    EXPECT_EQ(read.settings, expected);
    ASSERT_EQ(read.messages.size(), 1u);
    // A versioned message keeps its fields as written: "hold" and "bold" stay in lower case, and
    // the missing font's name is not replaced by the one drawn with.
    EXPECT_EQ(read.messages[0], (ListMessage{"hold", "Missing", 12, "bold", "x"}));
    EXPECT_EQ(read.warnings, QStringList{QStringLiteral("list:5: font \"Missing\" is not offered here; drawing with "
                                                        "\"Terminal\", as the window does")});
}

TEST(ListFileTest, APlainListStillReadsWithTheFullFontNames)
{
    // The text starts after 45 characters: 12 for the effect, 12 for the font, 4 for the size, 3
    // blanks and 14 for the style. In the second line "italic" and 8 blanks fill the style, so the
    // 3 blanks left over belong to the text. The leading byte order mark must not count as part of
    // the first column.
    const SignList read =
        ParseList("\xEF\xBB\xBFWipe left   Acknowledge    8   Bold          The first message\r\n\n"
                  "hold        Fixedsys     999   italic           blanks kept\n",
                  QStringLiteral("plain"), Fonts);
    EXPECT_TRUE(read.plain);
    ASSERT_EQ(read.messages.size(), 2u);
    // The font column has room for "Acknowledge" and one blank only; the full name comes from
    // Fonts. Effect and style take their standard spelling, so "hold" below becomes "Hold".
    EXPECT_EQ(read.messages[0], (ListMessage{"Wipe left", "Acknowledge -BRK-", 8, "Bold", "The first message"}));
    EXPECT_EQ(read.messages[1], (ListMessage{"Hold", "Fixedsys", 999, "Italic", "   blanks kept"}));
    EXPECT_EQ(read.settings, ListSettings{});
}

class BadListTest : public ::testing::TestWithParam<testing::BadList> {};

TEST_P(BadListTest, GivesOneLineAndNothingElse)
{
    const testing::BadList& c = GetParam();
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("list"));
    // A case gives its input in one of three ways: a path of its own, a size, or the bytes
    // themselves. With a path, no file is written.
    if (c.path)
        path = QLatin1String(c.path);
    else if (c.sparseSize > 0) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing the contents, so a case about a huge file needs
        // no large buffer.
        ASSERT_TRUE(file.resize(c.sparseSize));
    } else
        WriteFile(path, c.bytes);
    QString expected = c.message;
    // LIST in the expected message stands for the path, which for a temporary file is known only
    // now. The match is case-sensitive, so the word "list" in a message stays.
    expected.replace(QStringLiteral("LIST"), path);
    try {
        ReadList(path, Fonts);
        ADD_FAILURE() << "read without an error";
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()), expected.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(, BadListTest, ::testing::ValuesIn(testing::BadLists()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListInputTest, AnEndlessPipeEndsAtTheLimit)
{
    // A pipe's size is unknown until it is read: the read stops once it passes the limit.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // The writer runs in the background because opening a pipe for writing waits until a reader
    // opens it; in the foreground the call would never return. Its 20,000,000 bytes are more than
    // the limit, yet finite, so a reader that fails to stop still comes to an end.
    ASSERT_EQ(::system(QStringLiteral("mkfifo '%1' && (head -c 20000000 /dev/zero > '%1' 2>/dev/null &)")
                           .arg(fifo)
                           .toLocal8Bit()
                           .constData()),
              0);
    try {
        ReadListBytes(fifo);
        ADD_FAILURE() << "read without an error";
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()), (fifo + QStringLiteral(": larger than 16 MB; a list holds at most 16 MB")).toStdString());
    }
}

struct Utf8Case {
    QByteArray bytes;
    // Index of the sequence's first byte, not of the byte where decoding failed, or -1 for valid
    // input. "ok\xE2\x82" gives 2, where the unfinished sequence begins.
    qsizetype invalidAt;
};

TEST(Utf8Test, NamesTheFirstByteOfABadSequence)
{
    // "\xC3" "a" is written as two literals because the letter a is a hex digit and would
    // otherwise join the escape.
    const Utf8Case cases[] = {
        {"plain", -1},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", -1},  // é € 😀
        {"ab\xFF", 2},
        {"a\xC0\xAF", 1},           // overlong "/"
        {"a\xE0\x80\xAF", 1},       // overlong, three bytes
        {"\xED\xA0\x80", 0},        // a surrogate
        {"\xF4\x90\x80\x80", 0},    // above U+10FFFF
        {"ok\xE2\x82", 2},          // cut short by the end
        {"\xC3" "a", 0},            // a lead byte without its continuation
        {"\x80", 0},                // a continuation without its lead
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(InvalidUtf8At(c.bytes), c.invalidAt) << c.bytes.toHex().toStdString();
}

TEST(PrintableTest, ControlCharactersBecomeEscapesSoAnErrorIsOneLine)
{
    // The ESC sequence would change a terminal's colour if printed raw. \x9b, a control character
    // above ASCII, is escaped too, while é and € pass unchanged.
    EXPECT_EQ(Printable(u"a\rb\nc\td\x1b[31me\x7f\x9b" u"é€"), QStringLiteral("a\\rb\\nc\\td\\x1b[31me\\x7f\\x9bé€"));
    // The limit counts the characters kept; the ellipsis comes on top, so a limit of 4 gives 5
    // characters.
    EXPECT_EQ(Excerpt(QString(50, QLatin1Char('x')), 4), QStringLiteral("xxxx…"));
}

} // namespace
} // namespace sign
