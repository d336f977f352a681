// The saved bytes of a build, pinned: every effect on signs of 1x1, 4x1 and 20x5 panels, with a
// short message and one of the longest the window takes, saved the way the window and the
// command line save. Changes to how frames are stored, copied or encoded must leave each file
// byte for byte as it was. The message font ships with the tests, so the digests do not move
// with the fonts a machine has installed.
#include "sign/FontSource.h"
#include "sign/Names.h"
#include "sign/SignBuild.h"
#include "gif/GIFImage.h"
#include "gif/support_decode.h"
#include "gif/support_model.h"
#include "sign/support_shipped_font.h"
#include "render/MessageLine.h"
#include "support/UserFontHome.h"
#include "surface/Bitmap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace sign::testing {
namespace {

// Ties the shipped message font, the built image and the saved file together. The font test comes
// first in the chain: if the glyphs drawn are not those of the BDF file, the digests below say
// nothing about the encoder. Each row of the table is then turned into settings, built, saved to a
// temporary file and hashed. Beside the digest, the test checks that some text is lit and that
// giflib reads the file back as the image, so a blank or unreadable file does not pass on its
// digest alone.
const QString Family = ShippedFamily;
const QString FontFile = ShippedFontFile;
constexpr int CellWidth = 6, CellHeight = 8;

// The bitmap rows of each character of the BDF file, top row first, columns from the high bit.
std::map<char32_t, std::vector<uint8_t>> GlyphRowsOf(const QString& path)
{
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A file that
    // fails to open gives an empty map, which the caller's count of 95 then refuses.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    std::map<char32_t, std::vector<uint8_t>> glyphs;
    QTextStream in(&file);
    char32_t code = 0;
    bool inBitmap = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // The order of the tests matters: ENDCHAR has to be recognised before the last branch,
        // which takes any line inside a bitmap as a hex row. ENCODING comes before BITMAP within a
        // character, so code is already set when its rows arrive. "ENCODING " is 9 characters
        // long, so "ENCODING 65" gives 65.
        if (line.startsWith(QStringLiteral("ENCODING ")))
            code = line.mid(9).toUInt();
        else if (line == QStringLiteral("BITMAP"))
            inBitmap = true;
        else if (line == QStringLiteral("ENDCHAR"))
            inBitmap = false;
        else if (inBitmap)
            glyphs[code].push_back(uint8_t(line.toUInt(nullptr, 16)));
    }
    return glyphs;
}

// Used for the metrics and for the drawing alike, so both speak of the same font at the same size.
surface::FontSpec MessageFontSpec()
{
    surface::FontSpec font;
    font.name = Family;
    font.points = StartSize;
    font.color = surface::White;
    return font;
}

// The family is installed under its own name, so no substitute or fallback family draws, and
// every printable ASCII character is the shipped glyph, not one borrowed from another font.
TEST_F(ShippedFont, DrawsEveryPrintableCharacterWithItsOwnGlyph)
{
    ASSERT_TRUE(surface::IsFontInstalled(Family));
    EXPECT_TRUE(FontSource::Installed().Offered(PreferredFonts).contains(Family));
    const surface::FontMetrics metrics = surface::GetFontMetrics(MessageFontSpec());
    EXPECT_EQ(metrics.height, CellHeight);
    // With a height of 8 this is an ascent of 7, which leaves one row below the baseline.
    EXPECT_EQ(metrics.ascent, CellHeight - 1);
    EXPECT_EQ(metrics.internalLeading, 0);

    const auto glyphs = GlyphRowsOf(FontFile);
    // Printable ASCII runs from 32, the blank, to 126, the tilde: 126 - 32 + 1 = 95 characters.
    ASSERT_EQ(glyphs.size(), 95u);
    for (const auto& [code, rows] : glyphs) {
        SCOPED_TRACE(::testing::Message() << "'" << char(code) << "'");
        // Has to be an ASSERT, since the loops below index rows up to CellHeight - 1.
        ASSERT_EQ(rows.size(), size_t(CellHeight));
        // The bitmap is exactly one cell, so the comparison covers the whole glyph area,
        // background included.
        surface::Bitmap b(CellWidth, CellHeight);
        b.SetFont(MessageFontSpec());
        b.SetBrushColor(surface::Black);
        const QString text = QChar(char16_t(code));
        EXPECT_EQ(b.TextWidth(text), CellWidth);
        b.TextOut(0, 0, text);
        std::string drawn, shipped;
        for (int y = 0; y < CellHeight; ++y) {
            for (int x = 0; x < CellWidth; ++x) {
                // A pixel neither white nor black becomes '?', which the shipped picture never
                // contains, so a smoothed edge fails the comparison.
                drawn += b.Pixel(x, y) == surface::White ? '#' : b.Pixel(x, y) == surface::Black ? '.' : '?';
                // The high bit is the leftmost column. A row of 0x20 has only its third bit from
                // the left set, and 0x80 >> 2 is 0x20, so it lights x = 2. The two lowest bits lie
                // beyond the 6 columns and are not looked at.
                shipped += rows[size_t(y)] & (0x80 >> x) ? '#' : '.';
            }
            // The line breaks make a failure print both glyphs as pictures, one text line per
            // pixel row.
            drawn += '\n';
            shipped += '\n';
        }
        EXPECT_EQ(drawn, shipped);
    }
}

enum class Message { Short, Full };

// A short message, and the window's longest: printable ASCII from '!' on, over and over.
QString TextOf(Message message)
{
    if (message == Message::Short)
        return QStringLiteral("Open 9-17");
    // The pattern repeats every 95 characters: i = 0 gives '!' (33), i = 93 gives '~' (33 + 93 =
    // 126), i = 94 gives the blank and i = 95 starts again at '!'. The digests of the Full cases
    // depend on this text and on MaxTextLength, so changing either changes them.
    QString text;
    for (int i = 0; i < MaxTextLength; ++i)
        text += i % 95 < 94 ? QChar(u'!' + i % 95) : QChar(u' ');  // '!'..'~', then a space
    return text;
}

struct Case {
    const char* effect;  // as the effect list names it
    int width;           // panels
    int height;
    Message message;
    const char* md5;     // of the saved file, as the code that built this table wrote it
};

// Size and message length are part of the name because an effect has six rows and googletest
// requires unique names. "Wipe left" on 4 by 1 panels with the long text becomes
// "Wipeleft_4x1_Full".
std::string NameOf(const Case& c)
{
    std::string name = QString::fromLatin1(c.effect).remove(u' ').toStdString();
    name += "_" + std::to_string(c.width) + "x" + std::to_string(c.height);
    name += c.message == Message::Short ? "_Short" : "_Full";
    return name;
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << NameOf(c);
}

SignSettings SettingsOf(const Case& c)
{
    return ShippedFontSign(QString::fromLatin1(c.effect), c.width, c.height, TextOf(c.message));
}

// Looks for white, the colour the message is drawn in, in any frame; one such pixel is enough.
// Frames that are blank by design, as in a flashing sign, therefore do no harm.
bool AnyLitPixel(const gif::TGIFImage& image)
{
    for (int i = 0; i < image.FrameCount(); ++i) {
        const gif::TGIFSubImage& frame = image.FrameAt(i);
        // A GIF frame's own colour table takes the place of the global one, so the indices must be
        // looked up in the frame's table whenever it has entries.
        const std::vector<surface::Color> colors =
            EntriesOf(frame.ColorMap().Count() > 0 ? frame.ColorMap() : image.GlobalColorMap());
        // The bound is checked before the lookup, as a pixel index may be larger than the table.
        for (const uint8_t index : IndicesOf(frame))
            if (index < colors.size() && colors[index] == surface::White)
                return true;
    }
    return false;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Needs ShippedFont for the same family the font test checks; without it the digests would depend
// on the fonts installed.
class OutputBytesTest : public ShippedFont, public ::testing::WithParamInterface<Case> {};

TEST_P(OutputBytesTest, SavedFileKeepsItsDigest)
{
    const Case& c = GetParam();
    const SignSettings sign = SettingsOf(c);
    // The effect is looked up by name, and a name that is not found shows as a negative index.
    // Stopping here reports a misspelt table row as such, not as a changed digest.
    ASSERT_GE(sign.messages.front().effect, 0) << "no effect is named " << c.effect;

    const std::unique_ptr<gif::TGIFImage> image = BuildSign(sign);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sign.gif"));
    SaveSign(*image, path);
    // The bytes are read back from the disk, so the digest covers the whole path through SaveSign
    // and not just the encoder.
    const QByteArray bytes = FileBytes(path);

    // An MD5 digest is 16 bytes, written as 32 lower-case hex digits, the form the table uses.
    const std::string digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
    EXPECT_EQ(digest, c.md5) << NameOf(c) << ": the saved file's MD5 is " << digest << ", the table's " << c.md5;
    // A digest only shows that the file is unchanged; it would match just as well for a picture
    // that was blank when the table was made.
    EXPECT_TRUE(AnyLitPixel(*image)) << NameOf(c) << ": no frame shows any text";
    // The bytes are copied because QByteArray holds char and the decoder helper takes uint8_t.
    ExpectGiflibReadsBack(std::vector<uint8_t>(bytes.begin(), bytes.end()), *image);
}

// Made by the code of the commit that added this table.
const Case Cases[] = {
    {"Rotate", 1, 1, Message::Short, "6777415f61d6fb36014ac6892d8b3948"},
    {"Rotate", 1, 1, Message::Full, "ddb30b6fc3ed124844c0ec8f42328926"},
    {"Rotate", 4, 1, Message::Short, "a311f8929f87cfa2abd4ce22dbc994b3"},
    {"Rotate", 4, 1, Message::Full, "677386db3a07535c1bc7323cc9cf4119"},
    {"Rotate", 20, 5, Message::Short, "f3d1383352f0b9521e28b2c45f148d5b"},
    {"Rotate", 20, 5, Message::Full, "edc8a307453093f1b11649732e3d4345"},
    {"Hold", 1, 1, Message::Short, "18659cb5e74bfee75b968437ac3f2579"},
    {"Hold", 1, 1, Message::Full, "c68278f8e5f760d0e29387db8474383f"},
    {"Hold", 4, 1, Message::Short, "3a84b3a20fcb95d2aa344b1d42a8dbaf"},
    {"Hold", 4, 1, Message::Full, "2b9f0cfb827032a8267a3d3b7ac11c25"},
    {"Hold", 20, 5, Message::Short, "e4580514068fb7a845453c2fdb2b0b10"},
    {"Hold", 20, 5, Message::Full, "8213a22e18c57fbdbc68f2fd39099d62"},
    {"Flash", 1, 1, Message::Short, "54edb2c8ef7b27c7a0d70cc85bafb6de"},
    {"Flash", 1, 1, Message::Full, "e949723b9594d22e312b6c60b09c3bb6"},
    {"Flash", 4, 1, Message::Short, "3d2c81e7c61e9d54248ccdf21108fd99"},
    {"Flash", 4, 1, Message::Full, "37fd6e9ec16307627168ef91fbeb461d"},
    {"Flash", 20, 5, Message::Short, "2f1e4759c1fd2fd309c3a86f6dc2e75d"},
    {"Flash", 20, 5, Message::Full, "95eb4de3e1b57aa04b3620b5bd6d732a"},
    {"Wipe left", 1, 1, Message::Short, "76eb512c10ff21019bb694302df1e283"},
    {"Wipe left", 1, 1, Message::Full, "c64f2d39906830ce07a50550926c33bf"},
    {"Wipe left", 4, 1, Message::Short, "70905d7627b288c6656d709caa763acb"},
    {"Wipe left", 4, 1, Message::Full, "fbe355eac6f95e751987cdc6f14e1398"},
    {"Wipe left", 20, 5, Message::Short, "f5f84c3792dd5d4b896d84f3d3061f84"},
    {"Wipe left", 20, 5, Message::Full, "28e56ea0fe9379807049d73b627487dc"},
    {"Wipe right", 1, 1, Message::Short, "fc6ac02af5ede3a55a5f33155bd6cc50"},
    {"Wipe right", 1, 1, Message::Full, "541125c8c72cf55ac2dbef4c013e5df2"},
    {"Wipe right", 4, 1, Message::Short, "11652efe6e8c18417b1e5234dc5c01a6"},
    {"Wipe right", 4, 1, Message::Full, "0f0113cddd7387feb9e468ea71afd532"},
    {"Wipe right", 20, 5, Message::Short, "61aecf43d2df82b4dd9b3eae45824c1d"},
    {"Wipe right", 20, 5, Message::Full, "d776e6f7247b91aa572f6751cb014622"},
    {"Wipe up", 1, 1, Message::Short, "b4f4a610d4bd54490b58686e21efcf58"},
    {"Wipe up", 1, 1, Message::Full, "57dc62a7ee473dc4d5ece388bc1adeed"},
    {"Wipe up", 4, 1, Message::Short, "bf42751d059ba974f8938de4f6112c73"},
    {"Wipe up", 4, 1, Message::Full, "bd5bfe39fb0f92cd4c7efeb7cfd5d238"},
    {"Wipe up", 20, 5, Message::Short, "dacc0b1d4cae8990c14569830cd88194"},
    {"Wipe up", 20, 5, Message::Full, "a29bb80bd85cb4e32a2517f7b73efdd8"},
    {"Wipe down", 1, 1, Message::Short, "02ffe814e2464aae22505e7a127049d7"},
    {"Wipe down", 1, 1, Message::Full, "90ff5520c5e46794d85627fc90287a35"},
    {"Wipe down", 4, 1, Message::Short, "adf3a694e03eeabc941b710640d2288a"},
    {"Wipe down", 4, 1, Message::Full, "f71ff4c4ba5bc37f2bdc37c4bf5a941c"},
    {"Wipe down", 20, 5, Message::Short, "035090a281e998f8be5dc6dd61413058"},
    {"Wipe down", 20, 5, Message::Full, "b5903215a8fe9dacc3d550cc4c9e6f2a"},
    {"Roll left", 1, 1, Message::Short, "36b40a4912b2072a514d4b671ca880b6"},
    {"Roll left", 1, 1, Message::Full, "104c30883e6a1396cf745dca68ec611f"},
    {"Roll left", 4, 1, Message::Short, "76b444baf6361705851ae2f9f4238379"},
    {"Roll left", 4, 1, Message::Full, "c7ccca741478b1117a3458a5d6bae53c"},
    {"Roll left", 20, 5, Message::Short, "ca3da66c2e5fcac519d0b6cfcdcd8e8c"},
    {"Roll left", 20, 5, Message::Full, "be7b3c39f2062a7c4a2720dca27c0812"},
    {"Roll right", 1, 1, Message::Short, "70bb08c6cccca9e2fc7cfa64fed77ab7"},
    {"Roll right", 1, 1, Message::Full, "f2b02e44c78973782b3423f2a467ed9d"},
    {"Roll right", 4, 1, Message::Short, "b93a6f81d415f31793b3f79230be9ecc"},
    {"Roll right", 4, 1, Message::Full, "b0fdf481080d528fbcf35920fc302677"},
    {"Roll right", 20, 5, Message::Short, "ae628f439dcec0b5b6c1c04d68165ebe"},
    {"Roll right", 20, 5, Message::Full, "83bd6ecb32c648b9495b1db67e22ff2d"},
    {"Roll up", 1, 1, Message::Short, "73832419bd4158a7342a803e91726952"},
    {"Roll up", 1, 1, Message::Full, "9e3abe32ba7a57ad2199696e11de918c"},
    {"Roll up", 4, 1, Message::Short, "9a33da4a1ea8502686240cfaa6b7196e"},
    {"Roll up", 4, 1, Message::Full, "6f230c4f6bdd40603017d27680db72c0"},
    {"Roll up", 20, 5, Message::Short, "7be54e20dceb349f7099e34898e9aa07"},
    {"Roll up", 20, 5, Message::Full, "a5354ec10009ad268665c52456cad899"},
    {"Roll down", 1, 1, Message::Short, "7e152de49562d3fffac0243851c4d61d"},
    {"Roll down", 1, 1, Message::Full, "6dba04dee83c8afcee0681d0c43491b3"},
    {"Roll down", 4, 1, Message::Short, "51b002590efab9ce7c456d2e362512df"},
    {"Roll down", 4, 1, Message::Full, "83c05f07c241eec5bd55b3e85634a8d3"},
    {"Roll down", 20, 5, Message::Short, "e6430bc70fd9aba85a764b4e0ad9cbe1"},
    {"Roll down", 20, 5, Message::Full, "f693eae68f4d31267031b3b138d4e441"},
};

// The cases come from the table alone: 11 effects, 3 sizes and 2 messages make its 66 rows. A new
// effect is not covered until its six rows are added.
INSTANTIATE_TEST_SUITE_P(EveryEffect, OutputBytesTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return NameOf(info.param); });

} // namespace
} // namespace sign::testing
