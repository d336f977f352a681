// The window lives in a module of its own: the command line loads no widget library, the window
// loads its module from beside the program, and a module that is missing or broken is reported
// with its path and the system's reason, not a crash.
#include "support_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace app::testing {
namespace {

const QString Program = QStringLiteral(MARQUELL_PROGRAM);
const QString Module = QStringLiteral(MARQUELL_WINDOW_MODULE_FILE);

// The environment of a run whose dynamic loader names on standard error every library it loads.
QProcessEnvironment TracingLoads(QProcessEnvironment env = NoDisplayEnvironment())
{
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    return env;
}

TEST(WindowModuleTest, TheCommandLineLoadsNoWidgetLibrary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("small.gif"));
    const QString jobs = dir.filePath(QStringLiteral("jobs.txt"));
    WriteFile(jobs, "--text One -o " + dir.filePath(QStringLiteral("one.gif")).toUtf8() + "\n--width 8 --text Two -o " +
                        dir.filePath(QStringLiteral("two.gif")).toUtf8() + "\n");
    const QStringList runs[] = {
        {"render", "--version"},
        {"render", "--help"},
        {"render", "--text", "Hello", "-o", out},
        {"render", "--batch", jobs},
    };
    for (const QStringList& arguments : runs) {
        const Outcome run = RunProgram(Program, arguments, {}, TracingLoads());
        const std::string what = arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.exitCode, 0) << what << '\n' << run.err.toStdString();
        // The loader's trace is there: the core library is named.
        EXPECT_TRUE(run.err.contains(QStringLiteral("libQt6Core.so"))) << what;
        EXPECT_FALSE(run.err.contains(QStringLiteral("libQt6Widgets"))) << what;
        EXPECT_FALSE(run.err.contains(QFileInfo(Module).fileName())) << what;
    }
    for (const char* name : {"small.gif", "one.gif", "two.gif"})
        EXPECT_GT(QFileInfo(dir.filePath(QLatin1String(name))).size(), 0) << name;
}

TEST(WindowModuleTest, TheWindowLoadsItsModuleFromBesideTheProgram)
{
    const QString report = WindowStartReport(Program, TracingLoads());
    EXPECT_TRUE(report.contains(QFileInfo(Module).canonicalFilePath())) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("libQt6Widgets"))) << report.toStdString();
    // The fonts are read on a second thread while the application object is made; Qt must still
    // find that object on the thread it takes for the main one.
    EXPECT_FALSE(report.contains(QStringLiteral("main() thread"))) << report.toStdString();
}

// A copy of the program in a folder of its own, with what the case puts where the module belongs.
// The library without the entry is a link to one the program has loaded already.
struct BrokenModuleCase {
    const char* name;
    std::function<void(const QString& modulePath)> place;
    QString reason;  // what the system says of it
};

void PrintTo(const BrokenModuleCase& c, std::ostream* out)
{
    *out << c.name;
}

class BrokenModuleTest : public ::testing::TestWithParam<BrokenModuleCase> {};

TEST_P(BrokenModuleTest, SaysWhichFileFailedAndWhyAndExitsWithTwo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir bin(dir.filePath(QStringLiteral("bin")));
    ASSERT_TRUE(bin.mkpath(QStringLiteral(".")));
    const QString program = bin.filePath(QStringLiteral("marquell"));
    ASSERT_TRUE(QFile::copy(Program, program));
    const QString relative = QFileInfo(Program).dir().relativeFilePath(Module);
    const QString module = QDir::cleanPath(bin.filePath(relative));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(module).path()));
    GetParam().place(module);

    QProcessEnvironment env = NoDisplayEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Outcome run = RunProgram(program, {}, {}, env);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(
        run.err.startsWith(QStringLiteral("marquell: the window cannot start: %1 cannot be loaded: ").arg(module)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(GetParam().reason)) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, BrokenModuleTest,
    ::testing::Values(
        BrokenModuleCase{"Missing", [](const QString&) {}, QStringLiteral("No such file or directory")},
        BrokenModuleCase{"NotALibrary",
                         [](const QString& path) {
                             WriteFile(path, QByteArray("This is no library, only text in its place. ").repeated(4));
                         },
                         QStringLiteral("invalid ELF header")},
        BrokenModuleCase{"WithoutTheEntry",
                         [](const QString& path) {
                             const QString core =
                                 QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
                             ASSERT_TRUE(QFile::link(core, path)) << core.toStdString();
                         },
                         QStringLiteral("undefined symbol: MarquellRunWindow")}),
    [](const ::testing::TestParamInfo<BrokenModuleCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace app::testing
