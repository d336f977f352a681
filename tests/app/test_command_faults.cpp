// The real program on inputs that once hung, aborted or failed with a misleading line: each run
// ends within a bounded wait. A refused run exits with 2, says why in one line, writes nothing
// and leaves an existing output file as it was; the others build what the sign shows.
#include "support_program.h"

#include "gif/support_decode.h"
#include "render/MessageLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <optional>

namespace app::testing {
namespace {

// A few seconds is what each of these runs takes; the bound leaves room for a loaded machine
// and the sanitizer build, and only stops a run that would otherwise go on for minutes.
constexpr int BoundMs = 30000;

// The sanitizers reserve terabytes of address space at start-up, so a process limit on it
// would stop the program before it begins.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool AddressSpaceCanBeLimited = false;
#else
constexpr bool AddressSpaceCanBeLimited = true;
#endif

// The program run within the bound, with its address space limited to `addressSpace` bytes
// when one is given; exitCode -1 when it did not end in time or crashed.
Outcome RunBounded(const QStringList& arguments, std::optional<rlim_t> addressSpace = std::nullopt)
{
    QProcess process;
    process.setProcessEnvironment(NoDisplayEnvironment());
    if (addressSpace)
        process.setChildProcessModifier([limit = *addressSpace] {
            const rlimit as{limit, limit};
            ::setrlimit(RLIMIT_AS, &as);
        });
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(MARQUELL_PROGRAM), QStringList{QStringLiteral("render")} + arguments);
    Outcome outcome;
    if (!process.waitForStarted(BoundMs)) {
        ADD_FAILURE() << "cannot start the program";
        return outcome;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(int(std::max<qint64>(0, BoundMs - clock.elapsed())))) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "did not end within " << BoundMs / 1000 << " s: " << arguments.join(' ').left(200).toStdString();
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray ListOf(const QString& line, int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += line.toUtf8() + '\n';
    return list;
}

struct FaultCase {
    const char* name;
    QStringList arguments;  // "LIST" stands for the list file, "OUT" for the output
    QByteArray list;        // the list file's content; none without a list
    QString start;          // how the line on standard error starts after "marquell: "
    QString end;            // and how it ends
    std::optional<rlim_t> addressSpace;  // bytes
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CommandFaultTest, EndsSoonWithOneLineAndExitStatus2AndKeepsTheOldFile)
{
    const FaultCase& c = GetParam();
    if (c.addressSpace && !AddressSpaceCanBeLimited)
        GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    const QString out = dir.filePath(QStringLiteral("sign.gif"));
    const QByteArray old = "the previous sign";
    WriteFile(out, old);
    if (!c.list.isNull())
        WriteFile(list, c.list);

    QStringList arguments;
    for (QString a : c.arguments)
        arguments << a.replace(QStringLiteral("LIST"), list).replace(QStringLiteral("OUT"), out);
    const Outcome run = RunBounded(arguments, c.addressSpace);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("marquell: ") + c.start)) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith(c.end + QLatin1Char('\n'))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(FileBytes(out), old);
    QStringList expectedFiles = {QStringLiteral("sign.gif")};
    if (!c.list.isNull())
        expectedFiles.prepend(QStringLiteral("list.txt"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
}

// count letters of the Latin and Greek blocks, each once.
QString DistinctLetters(int count)
{
    QString text;
    for (char32_t c = 0x100; text.size() < count; ++c)
        text += QChar(char16_t(c));
    return text;
}

// count messages held, each of the same thousand different letters at its own size from 999
// points down.
QByteArray DistinctLettersList(int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += render::FormatMessageLine(QStringLiteral("Hold"), QStringLiteral("System"), 999 - i,
                                          QStringLiteral("Regular"), DistinctLetters(1000))
                    .toUtf8() +
                '\n';
    return list;
}

const QString LongLine = render::FormatMessageLine(QStringLiteral("Rotate"), QStringLiteral("Terminal"), 48,
                                                   QStringLiteral("Regular"), QString(1000, QLatin1Char('x')));
const QString Refused = QStringLiteral("a shorter text, fewer messages or a smaller sign make a smaller build.");

INSTANTIATE_TEST_SUITE_P(
    , CommandFaultTest,
    ::testing::Values(
        // About 95 GB by the window's estimate: refused before a frame is drawn.
        FaultCase{"BuildBeyondTheMemory",
                  {"--all", "--width", "20", "--height", "5", "LIST", "-o", "OUT"},
                  ListOf(LongLine, 200),
                  "The animation of all 200 messages (6432200 frames of 160 x 40 pixels) is not built: it would "
                  "need about 95.5 GB, and about ",
                  "of memory is free. Nothing is written; " + Refused, std::nullopt},
        // The estimate passes (16 x 881 frames of 8 x 40), and each glyph keeps only the rows the
        // sign shows, but every message has its own size: sixteen thousand different glyphs of
        // over 900 points are kept, about 70 kB apiece, and the allocation fails while the
        // messages are measured.
        FaultCase{"OutOfMemoryWhileMeasuring",
                  {"--all", "--width", "1", "--height", "5", "LIST", "-o", "OUT"},
                  DistinctLettersList(16),
                  "ran out of memory before the build",
                  "Nothing is written.",
                  rlim_t(300) << 20},
        // Once "No such file or directory".
        FaultCase{"KernelFile", {"--text", "Hi", "-o", "/proc/version"}, QByteArray(),
                  "Cannot create file \"/proc/version\". The folder \"/proc\" takes no new files.", "", std::nullopt}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// ---- Runs that build: what the sign shows, within the bound

// Frames of a file as giflib reads them, with the rows that show white somewhere on the sign.
struct Decoded {
    GiflibFile file;
    std::vector<int> litRows;  // screen rows, ascending
};

Decoded Decode(const QString& path)
{
    const QByteArray bytes = FileBytes(path);
    Decoded d{DecodeWithGiflib(std::vector<uint8_t>(bytes.begin(), bytes.end())), {}};
    std::vector<bool> lit(size_t(std::max(d.file.screenHeight, 0)));
    for (const GiflibFrame& f : d.file.frames) {
        const std::vector<surface::Color>& map = f.localMap.empty() ? d.file.globalMap : f.localMap;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const uint8_t index = f.indices[size_t(y * f.width + x)];
                if (index < map.size() && map[index] == surface::White && f.top + y < int(lit.size()))
                    lit[size_t(f.top + y)] = true;
            }
    }
    for (int y = 0; y < int(lit.size()); ++y)
        if (lit[size_t(y)])
            d.litRows.push_back(y);
    return d;
}

std::vector<std::optional<int>> DelaysOf(const GiflibFile& file)
{
    std::vector<std::optional<int>> delays;
    for (const GiflibFrame& f : file.frames)
        delays.push_back(f.delay);
    return delays;
}

// An empty or blank message shows a blank sign with its effect's timing, alone or in a list.
TEST(CommandBuildsTest, BlankMessagesBuildBlankFramesWithTheEffectsTiming)
{
    QTemporaryDir dir;
    struct Case {
        const char* effect;
        const char* text;
        std::vector<std::optional<int>> delays;
    };
    for (const Case& c : {Case{"Hold", "", {100}}, Case{"Hold", "   ", {100}}, Case{"Flash", "", {25, 25, 25, 25}}}) {
        const QString out = dir.filePath(QStringLiteral("blank.gif"));
        const Outcome run = RunBounded({QStringLiteral("--effect"), QLatin1String(c.effect), QStringLiteral("--text"),
                                        QLatin1String(c.text), QStringLiteral("-o"), out});
        ASSERT_EQ(run.exitCode, 0) << c.effect << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        const Decoded d = Decode(out);
        EXPECT_EQ(DelaysOf(d.file), c.delays) << c.effect << " \"" << c.text << '"';
        EXPECT_TRUE(d.litRows.empty()) << c.effect;
    }

    // Every effect in one list, a blank message among texts.
    QByteArray list;
    for (const char* effect : {"Rotate", "Hold", "Flash", "Wipe left", "Wipe right", "Wipe up", "Wipe down",
                               "Roll left", "Roll right", "Roll up", "Roll down"})
        for (const char* text : {"", "Hi"})
            list += render::FormatMessageLine(QLatin1String(effect), QStringLiteral("Terminal"), 6,
                                              QStringLiteral("Regular"), QLatin1String(text))
                        .toUtf8() +
                    '\n';
    const QString listFile = dir.filePath(QStringLiteral("list.txt"));
    WriteFile(listFile, list);
    const QString out = dir.filePath(QStringLiteral("all.gif"));
    const Outcome run = RunBounded({QStringLiteral("--all"), listFile, QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(Decode(out).file.frames.empty());
}

// Only Rotate shows a text's whole width; any other effect builds in the memory of what the sign
// shows, however wide the text: a thousand letters of 999 points are over a million pixels wide,
// a strip of a few hundred megabytes that the limit would not leave room for. A glyph keeps only
// the rows a sign can show of it: a thousand different letters of 999 points, about a megabyte
// apiece when kept whole, build on a sign of 1 x 5 panels within a few seconds and the address
// space that a thousand W need.
TEST(CommandBuildsTest, LargeTextsBuildInTheMemoryOfWhatTheSignShows)
{
    if (!AddressSpaceCanBeLimited)
        GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
    struct Case {
        const char* name;
        QString text;
        rlim_t megabytes;
        size_t frames;
    };
    const std::vector<Case> cases = {
        {"a thousand W", QString(1000, QLatin1Char('W')), 200, 1000},
        {"a thousand different letters", DistinctLetters(1000), 300, 881},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("large.gif"));
        const Outcome run = RunBounded({QStringLiteral("--effect"), QStringLiteral("Hold"), QStringLiteral("--font"),
                                        QStringLiteral("System"), QStringLiteral("--size"), QStringLiteral("999"),
                                        QStringLiteral("--width"), QStringLiteral("1"), QStringLiteral("--height"),
                                        QStringLiteral("5"), QStringLiteral("--text"), c.text, QStringLiteral("-o"), out},
                                       c.megabytes << 20);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const Decoded d = Decode(out);
        EXPECT_EQ(d.file.frames.size(), c.frames);
        EXPECT_FALSE(d.litRows.empty());
    }
}

// Terminal at 48 points has no ink in the first 8 rows of its line box; a sign one panel high
// shows the top of its letters.
TEST(CommandBuildsTest, AFontMuchTallerThanTheSignLightsItsTopRows)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("tall.gif"));
    const Outcome run = RunBounded({QStringLiteral("--font"), QStringLiteral("Terminal"), QStringLiteral("--size"),
                                    QStringLiteral("48"), QStringLiteral("--text"), QStringLiteral("Open 9-17"),
                                    QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Decoded d = Decode(out);
    EXPECT_EQ(d.file.screenHeight, 8);
    EXPECT_EQ(d.litRows, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

} // namespace
} // namespace app::testing
