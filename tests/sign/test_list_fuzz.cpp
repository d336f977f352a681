// The list reader under mutated input: seed lists of both formats changed byte by byte, with a
// fixed seed so every run reads the same files. Each either reads as a valid list, which then
// writes and reads back equal, or is refused with one InputError line; nothing else may happen
// (the sanitizer builds of the test command catch what a plain run would not).
#include "sign/list/InputError.h"
#include "sign/list/ListFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace sign {
namespace {

constexpr int Iterations = 4000;  // per seed list

const QStringList Fonts = {QStringLiteral("Terminal"), QStringLiteral("Fixedsys")};

const QByteArray Seeds[] = {
    "marquell-list 1\n# comment\nwidth 8\nheight 2\ndelay 3\nshift8 yes\ncenter no\nanimate yes\n"
    "all-messages yes\ncolour #12AB00\nleds yes\neven-led-size no\n"
    "message \"Wipe left\" \"Terminal\" 8 \"Bold\" \"Caf\xC3\xA9 \\\"quoted\\\" \\x1b\\t\"\n"
    "message \"Roll up\" \"Fixedsys\" 999 \"Bold Italic\" \"\"\n",
    "Wipe left   Terminal       8   Bold          The first message\r\n"
    "Hold        Fixedsys      12   Italic           blanks kept \xE2\x82\xAC\n",
    "marquell-list 2\nwidth 3\nprofile \"Shop \\\"window\\\"\"\n"
    "message \"Hold\" \"Fixedsys\" 12 \"Regular\" \"x\"\n",
};

// Pieces that reach the reader's corners: quotes and escapes, numbers at the limits, keywords,
// line ends, bytes that are no UTF-8.
const QByteArray Tokens[] = {"\"", "\\", "\\x", "\\x4", "\n", "\r\n", " ", "\t", "#", "message ", "width ",
                             "colour ", "profile ", "marquell-list ", "0", "1000", "-1", "2147483648", "yes", "no",
                             "\xFF", "\xC3", "\xED\xA0\x80", "\xEF\xBB\xBF", "\x00", "Rotate", "Bold Italic"};

QByteArray Mutated(QByteArray bytes, std::mt19937& random)
{
    const auto below = [&random](qsizetype n) { return qsizetype(random() % uint32_t(std::max<qsizetype>(n, 1))); };
    const int steps = 1 + int(random() % 4);
    for (int step = 0; step < steps; ++step) {
        const qsizetype at = below(bytes.size() + 1);
        switch (random() % 6) {
        case 0:  // flip a bit
            if (!bytes.isEmpty())
                bytes[below(bytes.size())] ^= char(1 << (random() % 8));
            break;
        case 1:  // a random byte
            bytes.insert(at, char(random() % 256));
            break;
        case 2:  // cut a piece out
            bytes.remove(at, below(16) + 1);
            break;
        case 3:  // repeat a piece
            bytes.insert(at, bytes.mid(below(bytes.size()), below(24) + 1));
            break;
        case 4:  // a token
            bytes.insert(at, Tokens[random() % std::size(Tokens)]);
            break;
        default:  // cut the end off
            bytes.truncate(at);
            break;
        }
    }
    return bytes;
}

bool OneLine(const char* text)
{
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20)
            return false;
    return true;
}

TEST(ListFuzzTest, EveryMutationReadsWholeOrGivesOneLine)
{
    std::mt19937 random(20261217);
    int read = 0, refused = 0;
    for (const QByteArray& seed : Seeds) {
        for (int i = 0; i < Iterations; ++i) {
            const QByteArray bytes = Mutated(seed, random);
            try {
                const SignList list = ParseList(bytes, QStringLiteral("fuzz"), Fonts);
                ++read;
                ASSERT_FALSE(list.messages.empty()) << bytes.toHex().toStdString();
                for (const ListMessage& message : list.messages)
                    CheckMessage(message, QStringLiteral("fuzz"));
                const QByteArray written = FormatList(list);
                const SignList again = ParseList(written, QStringLiteral("again"), Fonts);
                ASSERT_TRUE(again.messages == list.messages) << bytes.toHex().toStdString();
                if (!list.plain)
                    ASSERT_TRUE(again.settings == list.settings) << bytes.toHex().toStdString();
            } catch (const InputError& error) {
                ++refused;
                ASSERT_TRUE(OneLine(error.what())) << error.what();
                ASSERT_TRUE(std::string(error.what()).rfind("fuzz", 0) == 0) << error.what();
            }
        }
    }
    // Both outcomes must occur, or the mutations miss the reader.
    EXPECT_GT(read, Iterations / 10);
    EXPECT_GT(refused, Iterations / 10);
}

} // namespace
} // namespace sign
