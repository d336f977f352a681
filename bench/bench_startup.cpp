// Start-up, measured on the built program as a script runs it: wall time of a small render
// against `marquell render --version`, of 100 small signs in one batch against one small render,
// of a small render that first builds the font cache against one that finds it, of one whose
// text needs a fallback font against one that needs none, and of the window from its start to the first painted preview against the small render. Each figure is
// the median of 9 runs, interleaved so that a change of load strikes every side alike; the
// spread is min..max. The window needs a display: tools/bench_startup.sh runs this on a private
// X server. An optional argument names another build of the program (the one before the font
// cache) whose small render is measured beside ours.
#include "app/MainForm.h"
#include "app/WindowStart.h"
#include "app/widgets/PreviewImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Runs = 9;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toStdString() : std::string("unknown");
}

// Runs the program to its end; a failed run ends the benchmark. Gives what it printed.
QByteArray Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup: %s %s failed\n", qPrintable(program), qPrintable(arguments.join(' ')));
        std::exit(1);
    }
    return process.readAllStandardOutput();
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Wall milliseconds of one run of the program to its end.
double RunMs(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    const auto start = Clock::now();
    Run(program, arguments, env);
    return MsSince(start, Clock::now());
}

// The window's part, run as a child process of its own: it prints the time of the first paint of
// the preview holding a picture, on the clock every process shares, then quits. What the user
// waits for ends there; the parent measures from the moment it started the process.
class FirstPreviewPaint : public QObject {
public:
    explicit FirstPreviewPaint(app::PreviewImage& preview) : QObject(&preview), preview_(preview)
    {
        preview.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && preview_.Picture() && !painted_) {
            painted_ = true;
            std::printf("%lld\n", static_cast<long long>(Clock::now().time_since_epoch().count()));
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    app::PreviewImage& preview_;
    bool painted_ = false;
};

// Wall milliseconds from starting the window's process to its first painted preview.
double FirstPreviewMs(const QProcessEnvironment& env)
{
    const auto start = Clock::now();
    const QByteArray painted = Run(QCoreApplication::applicationFilePath(), {QStringLiteral("--window-child")}, env);
    bool ok = false;
    const long long ticks = painted.trimmed().toLongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "bench_startup: the window printed no time of its first preview\n");
        std::exit(1);
    }
    return MsSince(start, Clock::time_point(Clock::duration(ticks)));
}

int WindowChild(int argc, char** argv)
{
    return app::RunWindow(argc, argv, nullptr, [](app::TMainForm& form) { new FirstPreviewPaint(*form.Image); });
}

struct Figure {
    std::vector<double> ms;
    void Print(const char* name) const
    {
        std::printf("  %-34s median %8.1f ms  spread %.1f..%.1f ms\n", name, Median(ms),
                    *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
    }
};

// goal 0: a figure to compare, with no goal set.
void PrintRatio(const char* label, const Figure& ours, const Figure& peer, double goal = 0)
{
    const double ratio = Median(ours.ms) / Median(peer.ms);
    if (goal > 0)
        std::printf("  %-50s %5.2f x  (goal <= %.1f x)\n", label, ratio, goal);
    else
        std::printf("  %-50s %5.2f x\n", label, ratio);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--window-child") == 0)
        return WindowChild(argc, argv);

    QCoreApplication application(argc, argv);
    const QString program = QStringLiteral(MARQUELL_PROGRAM);
    const QString before = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // A cache folder of this run, so the first builds start from nothing and the others find
    // what the first one stored. The fonts stay the user's.
    const QString cacheHome = dir.filePath(QStringLiteral("cache"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
    QProcessEnvironment cli = env;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        cli.remove(QLatin1String(name));

    const QString out = dir.filePath(QStringLiteral("small.gif"));
    const QStringList small = {QStringLiteral("render"), QStringLiteral("--text"), QStringLiteral("Hello"),
                               QStringLiteral("-o"), out};
    // A letter the default font lacks: one fallback face opened besides it.
    const QStringList fallback = {QStringLiteral("render"), QStringLiteral("--text"), QStringLiteral("Hello \u0444"),
                                  QStringLiteral("-o"), out};
    QByteArray jobs;
    for (int i = 0; i < 100; ++i)
        jobs += "--text \"Sign " + QByteArray::number(i) + "\" -o " +
            dir.filePath(QStringLiteral("batch%1.gif").arg(i)).toUtf8() + "\n";
    QFile jobFile(dir.filePath(QStringLiteral("jobs.txt")));
    if (!jobFile.open(QIODevice::WriteOnly) || jobFile.write(jobs) != jobs.size())
        return 1;
    jobFile.close();
    const QStringList batch = {QStringLiteral("render"), QStringLiteral("--batch"), jobFile.fileName()};
    QDir ourCache(cacheHome + QStringLiteral("/marquell"));
    const bool window = !qEnvironmentVariableIsEmpty("DISPLAY");

    // Warms the fontconfig cache of this cache folder and the disk.
    RunMs(program, small, cli);
    RunMs(program, fallback, cli);
    std::map<std::string, Figure> figures;
    std::printf("bench_startup: %d runs each, interleaved; load before: %s\n", Runs, LoadAverage().c_str());
    for (int run = 0; run < Runs; ++run) {
        figures["version"].ms.push_back(RunMs(program, {QStringLiteral("render"), QStringLiteral("--version")}, cli));
        figures["small render"].ms.push_back(RunMs(program, small, cli));
        figures["small render, a fallback letter"].ms.push_back(RunMs(program, fallback, cli));
        figures["100 small signs, one batch"].ms.push_back(RunMs(program, batch, cli));
        ourCache.removeRecursively();
        figures["small render, font cache built"].ms.push_back(RunMs(program, small, cli));
        // The fallback faces' facts are learned when a letter first needs them, as a user's first
        // such text does; the timed runs find them.
        RunMs(program, fallback, cli);
        if (!before.isEmpty())
            figures["small render, program before"].ms.push_back(RunMs(before, small, cli));
        if (window)
            figures["window: start to first preview"].ms.push_back(FirstPreviewMs(env));
    }
    for (const auto& [name, figure] : figures)
        figure.Print(name.c_str());
    std::printf("load after: %s\n", LoadAverage().c_str());
    PrintRatio("small render / --version", figures["small render"], figures["version"], 1.5);
    PrintRatio("small render with a fallback letter / without", figures["small render, a fallback letter"],
               figures["small render"]);
    PrintRatio("100 small signs in a batch / one small render", figures["100 small signs, one batch"],
               figures["small render"], 10);
    if (window)
        PrintRatio("window to first preview / small render", figures["window: start to first preview"],
                   figures["small render"], 2);
    if (!before.isEmpty())
        PrintRatio("font cache's first build / the program before", figures["small render, font cache built"],
                   figures["small render, program before"], 1);
    return 0;
}
