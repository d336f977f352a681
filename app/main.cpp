#include "app/Application.h"
#include "cli/CommandLine.h"
#include "sign/FontSource.h"
#include "app/MainForm.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts when it cannot reach a display; say what to do instead.
bool HasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The command line needs no display: a core application only, no window system.
int StartCommandLine(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.value(0) == QStringLiteral("render"))
        arguments.removeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return cli::RunCommandLine(arguments, sign::FontSource::Installed(), out, err);
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (cli::WantsCommandLine(arguments))
        return StartCommandLine(argc, argv);
    if (!HasDisplay()) {
        std::fputs("marquell: no display found; start it from a desktop session or under xvfb-run build/app/marquell\n"
                   "To build a GIF without a window: marquell render --help\n",
                   stderr);
        return 2;
    }
    app::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marquell"));
    QGuiApplication::setDesktopFileName(QStringLiteral(MARQUELL_APP_ID));
    app::TMainForm form(sign::FontSource::Installed());
    form.show();
    return application.exec();
}
