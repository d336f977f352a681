// The C header and the raw frames file against the GIF of the same build as giflib reads it: a
// program compiled against the header with the system's C and C++ compilers prints the frames
// and delays, the raw file is read back by its documented layout, and both equal the GIF's
// frames as a viewer composes them, lit wherever the colour is not black. Then the comment that
// no message can break out of, and the names the header takes.
#include "sign/formats/CHeaderWriter.h"
#include "sign/formats/FrameBits.h"
#include "sign/formats/RawFramesWriter.h"
#include "sign/SignOutput.h"
#include "sign/support_shipped_font.h"

#include "gif/GIFImage.h"
#include "gif/support_decode.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sign::testing {
namespace {

// The frames as the test programs print them: "size W H N", then for each frame "frame I delay D"
// and its rows, every bit of the row's bytes as '#' lit or '.' dark (padding included).
std::string FromGiflib(const std::vector<uint8_t>& gifFile)
{
    const GiflibFile gif = DecodeWithGiflib(gifFile);
    const std::vector<std::vector<surface::Color>> screens = ComposeGiflibFrames(gif);
    const int rowBits = (gif.screenWidth + 7) / 8 * 8;
    std::string text = "size " + std::to_string(gif.screenWidth) + " " + std::to_string(gif.screenHeight) + " " +
                       std::to_string(screens.size()) + "\n";
    for (size_t i = 0; i < screens.size(); ++i) {
        text += "frame " + std::to_string(i) + " delay " + std::to_string(gif.frames[i].delay.value_or(-1)) + "\n";
        for (int y = 0; y < gif.screenHeight; ++y) {
            for (int x = 0; x < rowBits; ++x)
                text += x < gif.screenWidth && screens[i][size_t(y * gif.screenWidth + x)] != surface::Black ? '#' : '.';
            text += '\n';
        }
    }
    return text;
}

// Reads the raw file by the layout RawFramesWriter.h documents.
std::string FromRaw(const QByteArray& file)
{
    const auto byte = [&file](qsizetype at) { return unsigned(uint8_t(file.at(at))); };
    const auto word = [&](qsizetype at) { return byte(at) | byte(at + 1) << 8; };
    EXPECT_EQ(file.left(4), QByteArray("MQLF"));
    EXPECT_EQ(word(4), 1u);
    const unsigned width = word(6), height = word(8);
    const unsigned count = word(10) | word(12) << 16;
    const unsigned rowBytes = (width + 7) / 8;
    EXPECT_EQ(size_t(file.size()), 14 + size_t(count) * (2 + height * rowBytes)) << "the file's length";
    std::string text = "size " + std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(count) +
                       "\n";
    qsizetype at = 14;
    for (unsigned i = 0; i < count && at < file.size(); ++i) {
        text += "frame " + std::to_string(i) + " delay " + std::to_string(word(at)) + "\n";
        at += 2;
        for (unsigned y = 0; y < height; ++y, at += rowBytes) {
            for (unsigned x = 0; x < rowBytes * 8; ++x)
                text += byte(at + x / 8) >> (7 - x % 8) & 1 ? '#' : '.';
            text += '\n';
        }
    }
    return text;
}

// Prints the header's frames; every name carries the prefix "marquell", replaced per case. The
// row buffer is sized by the header's constants, so they must be integer constants.
const char* const PrintProgram = R"(#include <stdio.h>
#include "frames.h"

int main(void)
{
    char row[marquell_row_bytes * 8 + 1];
    int f, y, x;
    printf("size %d %d %d\n", marquell_width, marquell_height, marquell_frame_count);
    for (f = 0; f < marquell_frame_count; ++f) {
        printf("frame %d delay %u\n", f, (unsigned)marquell_delays_cs[f]);
        for (y = 0; y < marquell_height; ++y) {
            for (x = 0; x < marquell_row_bytes * 8; ++x)
                row[x] = (marquell_frames[f][y][x / 8] >> (7 - x % 8)) & 1 ? '#' : '.';
            row[marquell_row_bytes * 8] = '\0';
            puts(row);
        }
    }
    return 0;
}
)";

struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Run RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        ADD_FAILURE() << "cannot run " << program.toStdString() << " " << arguments.join(u' ').toStdString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Compiles the print program against dir/frames.h as C99 with cc and as C++17 with g++, every
// warning an error, and runs both; returns what each printed.
std::vector<std::string> CompileAndRun(const QTemporaryDir& dir, const QString& prefix)
{
    const QString source = dir.filePath(QStringLiteral("print.c"));
    WriteFile(source, QString::fromLatin1(PrintProgram).replace(QStringLiteral("marquell_"), prefix + u'_').toUtf8());
    const struct {
        const char* compiler;
        QStringList flags;
    } builds[] = {
        {"cc", {"-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic"}},
        {"g++", {"-x", "c++", "-std=c++17", "-Wall", "-Wextra", "-Werror", "-pedantic"}},
    };
    std::vector<std::string> printed;
    for (const auto& build : builds) {
        const QString program = dir.filePath(QStringLiteral("print-") + QLatin1String(build.compiler));
        const Run compiled =
            RunTool(QLatin1String(build.compiler), build.flags + QStringList{source, QStringLiteral("-o"), program});
        EXPECT_EQ(compiled.exitCode, 0) << build.compiler << " rejects the header:\n" << compiled.err;
        EXPECT_EQ(compiled.err, "") << build.compiler;
        if (compiled.exitCode != 0)
            continue;
        const Run run = RunTool(program, {});
        EXPECT_EQ(run.exitCode, 0) << build.compiler;
        printed.push_back(run.out);
    }
    return printed;
}

struct Case {
    const char* effect;
    int width;   // panels
    int height;  // panels
    const char* cName;
};

std::string NameOf(const Case& c)
{
    return QString::fromLatin1(c.effect).remove(u' ').toStdString() + "_" + std::to_string(c.width) + "x" +
           std::to_string(c.height);
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << NameOf(c);
}

class FrameFormatsTest : public ShippedFont, public ::testing::WithParamInterface<Case> {};

TEST_P(FrameFormatsTest, HeaderAndRawFileHoldTheFramesGiflibReads)
{
    const Case& c = GetParam();
    const SignSettings sign = ShippedFontSign(QString::fromLatin1(c.effect), c.width, c.height,
                                              QStringLiteral("Open 9-17, Sat 10-14"));
    const std::unique_ptr<gif::TGIFImage> image = BuildSign(sign);
    gif::MemoryStream gif;
    WriteSign(*image, gif, {});
    const std::string expected = FromGiflib(gif.Bytes());
    ASSERT_NE(expected.find('#'), std::string::npos) << "no frame shows any text";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OutputOptions header;
    header.format = OutputFormat::CHeader;
    header.cName = QLatin1String(c.cName);
    header.description = DescribeSign(sign);
    SaveSign(*image, dir.filePath(QStringLiteral("frames.h")), header);
    for (const std::string& printed : CompileAndRun(dir, header.cName))
        EXPECT_EQ(printed, expected);

    OutputOptions raw;
    raw.format = OutputFormat::RawFrames;
    const QString rawPath = dir.filePath(QStringLiteral("frames.bin"));
    SaveSign(*image, rawPath, raw);
    EXPECT_EQ(FromRaw(ReadFile(rawPath)), expected);
}

INSTANTIATE_TEST_SUITE_P(Signs, FrameFormatsTest,
                         ::testing::Values(Case{"Rotate", 1, 1, "marquell"}, Case{"Hold", 1, 1, "tiny"},
                                           Case{"Roll down", 1, 1, "marquell"}, Case{"Rotate", 4, 1, "shop_sign"},
                                           Case{"Flash", 4, 1, "marquell"}, Case{"Wipe left", 4, 1, "marquell"},
                                           Case{"Rotate", 20, 5, "Big2"}, Case{"Wipe up", 20, 5, "marquell"},
                                           Case{"Roll right", 20, 5, "marquell"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return NameOf(info.param); });

// Two frames of 3 x 2 whose bits the program must print as they are, under a comment made of
// the texts a message could hold to end the comment, splice or break a line, or start a directive.
TEST(CHeaderTest, NoTextBreaksOutOfTheComment)
{
    FrameBits bits;
    bits.width = 3;
    bits.height = 2;
    bits.rowBytes = 1;
    bits.delays = {7, 65535};
    bits.bits = {0xA0, 0x40, 0xE0, 0x00};
    const QStringList hostile = {
        QStringLiteral("*/ #error the comment ended /*"),
        QStringLiteral("ends in a splice \\"),
        QStringLiteral("a trigraph splice ??/"),
        QStringLiteral("line\n#error a new line\r\nand another\u2028"),
        QStringLiteral("tab\tbell\a nul") + QChar(0) + QStringLiteral("end"),
        QStringLiteral("Grüße, مرحبا, ") + QString::fromUcs4(U"\U0001F600"),
        QStringLiteral("/* nested? */"),
        QStringLiteral("*//**/"),
    };
    gif::MemoryStream stream;
    WriteCHeader(bits, QStringLiteral("marquell"), hostile, stream);
    const QByteArray header(reinterpret_cast<const char*>(stream.Bytes().data()), qsizetype(stream.Size()));

    // Each text stays on its own line of the comment, in printable ASCII.
    for (const char c : header)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(uint8_t(c));
    const QList<QByteArray> lines = header.split('\n');
    for (qsizetype i = 0; i < hostile.size(); ++i)
        EXPECT_EQ(lines.value(1 + i), QByteArray(" * ") + QByteArray::fromStdString(CommentText(hostile[i])));
    EXPECT_EQ(CommentText(QStringLiteral("*/ and /* and a\\b ??/ é\n😀")),
              "*\\/ and /\\* and a\\\\b ?\\?/ \\u00E9\\u000A\\U0001F600");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath(QStringLiteral("frames.h")), header);
    const std::string expected = "size 3 2 2\n"
                                 "frame 0 delay 7\n#.#.....\n.#......\n"
                                 "frame 1 delay 65535\n###.....\n........\n";
    const std::vector<std::string> printed = CompileAndRun(dir, QStringLiteral("marquell"));
    EXPECT_EQ(printed.size(), 2u);
    for (const std::string& out : printed)
        EXPECT_EQ(out, expected);
}

TEST(CHeaderTest, NamesMustBeCIdentifiersNoneReserves)
{
    for (const char* good : {"marquell", "a", "shop_sign", "Big2", "x_1_y"})
        EXPECT_EQ(CNameRefusal(QLatin1String(good)), QString()) << good;
    for (const char* bad : {"", "2fast", "_hidden", "a__b", "ends_", "has space", "dash-ed", "semi;colon",
                            "new\nline", "*/"})
        EXPECT_EQ(CNameRefusal(QString::fromUtf8(bad)),
                  QStringLiteral("\"%1\" is not a C name for the header: use a letter, then letters, digits and "
                                 "single '_' between them")
                      .arg(QString::fromUtf8(bad)))
            << bad;
    EXPECT_NE(CNameRefusal(QStringLiteral("grüße")), QString());
}

TEST(OutputFormatTest, TheFileNameChoosesTheFormatAndTheNamesToo)
{
    EXPECT_EQ(FormatOfFileName(QStringLiteral("sign.h")), OutputFormat::CHeader);
    EXPECT_EQ(FormatOfFileName(QStringLiteral("/a.gif/sign.H")), OutputFormat::CHeader);
    EXPECT_EQ(FormatOfFileName(QStringLiteral("sign.bin")), OutputFormat::RawFrames);
    EXPECT_EQ(FormatOfFileName(QStringLiteral("sign.gif")), OutputFormat::Gif);
    EXPECT_EQ(FormatOfFileName(QStringLiteral("sign.hh")), OutputFormat::Gif);
    EXPECT_EQ(FormatOfFileName(QStringLiteral("-")), OutputFormat::Gif);
    EXPECT_EQ(FormatNamed(QStringLiteral("C")), OutputFormat::CHeader);
    EXPECT_EQ(FormatNamed(QStringLiteral("raw")), OutputFormat::RawFrames);
    EXPECT_EQ(FormatNamed(QStringLiteral("gif")), OutputFormat::Gif);
    EXPECT_EQ(FormatNamed(QStringLiteral("png")), std::nullopt);
}

} // namespace
} // namespace sign::testing
