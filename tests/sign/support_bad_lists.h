/*
 * Supplies a table of list files that must be refused, each with the exact error text expected.
 * BadLists builds the rows afresh on each call, taking the binary sample from BinaryBytes and the
 * effect names from Effects. A row gets its input in one of three ways: from its bytes, from an
 * existing path, or from a sparse file of a given size.
 */
#pragma once
// Bad list files and the one line each gives, shared by the reader's tests, the window's and the
// command line's. "LIST" in a message stands for the file's path.
#include <QByteArray>
#include <QString>

#include <ostream>
#include <vector>

namespace sign::testing {

// The start of a GIF file: NULs and bytes no UTF-8 text has.
inline QByteArray BinaryBytes()
{
    // The explicit length keeps the NULs inside the array and drops only the terminator the
    // literal adds. The first byte that is not valid UTF-8 is 0x80 at offset 10, which the
    // BinaryData row expects.
    static constexpr char bytes[] = "GIF89a\x20\x00\x08\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9";
    return QByteArray(bytes, sizeof bytes - 1);
}

// Rows are filled by position, so the two members with defaults must stay last; most rows end
// after the message.
struct BadList {
    const char* name;
    QByteArray bytes;   // the file's content
    QString message;    // the error, LIST for the path
    const char* path = nullptr;  // a path to read instead of the written file
    qint64 sparseSize = 0;       // a file of this many bytes of holes instead of `bytes`
};

// GoogleTest finds this through the namespace of BadList, so it must stay here. A failure then
// shows the row's name instead of the object's raw bytes.
inline void PrintTo(const BadList& c, std::ostream* out)
{
    *out << c.name;
}

// Both rows with an unknown effect end in this list, so a new or reordered effect is changed here
// once.
inline const QString Effects =
    QStringLiteral("Rotate, Hold, Flash, Wipe left, Wipe right, Wipe up, Wipe down, Roll left, Roll right, Roll up, "
                   "Roll down");

inline std::vector<BadList> BadLists()
{
    const QByteArray head = "marquell-list 1\nwidth 8\n";
    // Positions are worked out from the bytes. In InvalidUtf8 the first line takes 16 bytes and
    // the bad byte stands 42 into the second, so its offset in the file is 58. Columns count from
    // 1: in PlainTenMegabyteLine the text starts at column 46, so the first character past 1000 is
    // at 1046. TooManyLines and Oversize pass their limits by just one. Changing a row's spacing
    // or header moves these numbers.
    return {
        {"Truncated", head + "message \"Hold\" \"Terminal\" 8 \"Regular\" \"Half a mess",
         QStringLiteral("LIST:3: the text has no closing quote")},
        {"TruncatedFields", head + "message \"Hold\" \"Terminal\" 8\n", QStringLiteral("LIST:3: the style is missing")},
        {"InvalidUtf8", "marquell-list 1\nmessage \"Hold\" \"Terminal\" 8 \"Regular\" \"caf\xE9\"\n",
         QStringLiteral("LIST:2: not UTF-8 text: byte 0xe9 at offset 58 is not valid")},
        {"UnknownEffect", head + "message \"Spin\" \"Terminal\" 8 \"Regular\" \"x\"\n",
         QStringLiteral("LIST:3: unknown effect \"Spin\"; the effects are ") + Effects},
        {"EscapeInEffect", head + "message \"\x1b[31mRed\r\" \"Terminal\" 8 \"Regular\" \"x\"\n",
         QStringLiteral("LIST:3: unknown effect \"\\x1b[31mRed\\r\"; the effects are ") + Effects},
        {"UnknownStyle", head + "message \"Hold\" \"Terminal\" 8 \"Heavy\" \"x\"\n",
         QStringLiteral("LIST:3: unknown style \"Heavy\"; the styles are Regular, Italic, Bold, Bold Italic")},
        {"SizeOutOfRange", head + "message \"Hold\" \"Terminal\" 1000 \"Regular\" \"x\"\n",
         QStringLiteral("LIST:3: size 1000 is not from 1 to 999")},
        {"PlainSizeOutOfRange", "Hold        Terminal    9999   Regular       x\n",
         QStringLiteral("LIST:1:25: size 9999 is not from 1 to 999")},
        {"TenMegabyteLine", head + "message \"Hold\" \"Terminal\" 8 \"Regular\" \"" + QByteArray(10'000'000, 'x') + "\"\n",
         QStringLiteral("LIST:3: line longer than 16384 characters")},
        {"PlainTenMegabyteLine", "Hold        Terminal       8   Regular       " + QByteArray(10'000'000, 'x') + "\n",
         QStringLiteral("LIST:1:1046: message text longer than 1000 characters")},
        {"BinaryData", BinaryBytes(),
         QStringLiteral("LIST:1: not UTF-8 text: byte 0x80 at offset 10 is not valid")},
        {"NewerVersion", "marquell-list 3\nwidth 8\nflicker yes\n",
         QStringLiteral("LIST:1: list format version 3 is newer than this program reads (2); a newer Marquell wrote it")},
        {"ProfileInVersion1", head + "profile \"AWTRIX 3\"\n",
         QStringLiteral("LIST:3: profile came with list format version 2; the first line must then be \"marquell-list 2\"")},
        {"EmptyProfile", "marquell-list 2\nprofile \" \"\n",
         QStringLiteral("LIST:2: the profile's name is empty; leave the line out for no profile")},
        {"UnquotedProfile", "marquell-list 2\nprofile AWTRIX\n",
         QStringLiteral("LIST:2: the profile's name must be in double quotes")},
        {"ProfileTwice", "marquell-list 2\nprofile \"A\"\n\nprofile \"B\"\n",
         QStringLiteral("LIST:4: profile is given twice, first on line 2")},
        {"ProfileAndMore", "marquell-list 2\nprofile \"AWTRIX 3\" \"WLED matrix\"\n",
         QStringLiteral("LIST:2: profile takes one value")},
        {"SettingOutOfRange", "marquell-list 1\nwidth 21\n", QStringLiteral("LIST:2: width 21 is not from 1 to 20")},
        {"UnknownKeyword", "marquell-list 1\nflicker yes\n", QStringLiteral("LIST:2: unknown keyword \"flicker\"")},
        {"NoMessage", "marquell-list 1\nwidth 8\n", QStringLiteral("LIST: holds no message")},
        {"TooManyLines", "Hold        Terminal       8   Regular       x\n" + QByteArray(100'000, '\n'),
         QStringLiteral("LIST: more than 100000 lines; a list holds at most 100000")},
        {"DevZero", {}, QStringLiteral("/dev/zero: a device is not a list; a list is a file or a pipe"), "/dev/zero"},
        {"Oversize", {}, QStringLiteral("LIST: larger than 16 MB; a list holds at most 16 MB"), nullptr,
         16 * 1024 * 1024 + 1},
    };
}

} // namespace sign::testing
