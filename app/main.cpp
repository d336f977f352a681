/*
 * Decodes the arguments, then either runs the command line under a core application or loads the
 * window's module and hands control to it. The window path checks the argument count, the display
 * and the module in that order, and a failure of any of them ends with status 2. Each of those
 * failures makes a short-lived QCoreApplication so that its message can be translated; the window
 * makes its own application object later, and Qt allows one at a time.
 */
#include "app/WindowLoader.h"
#include "cli/CommandLine.h"
#include "sign/FontSource.h"
#include "sign/Translation.h"
#include "sign/list/Printable.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Qt aborts when it cannot reach a display; say what to do instead.
bool HasDisplay()
{
    // A platform chosen by name counts as reachable, since some of Qt's platforms, such as
    // offscreen, need no display server.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The command line needs no display: a core application only, no window system.
int StartCommandLine(int argc, char* argv[], QStringList arguments)
{
    QCoreApplication application(argc, argv);
    const sign::Translation translation;
    // Drops the program name, then an optional "render": {marquell, render, a} and {marquell, a}
    // both leave {a}. value(0) gives an empty string when nothing is left.
    arguments.removeFirst();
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
    try {
        arguments = cli::DecodeArguments(argc, argv);
    } catch (const std::exception& error) {
        sign::PrintError(QString::fromUtf8(error.what()));
        return 2;
    }
    if (cli::WantsCommandLine(arguments))
        return StartCommandLine(argc, argv, arguments);
    // The program name counts too: size 2 is one list file, size 3 is already too many.
    if (arguments.size() > 2) {
        QCoreApplication core(argc, argv);
        const sign::Translation translation;
        sign::PrintError(QCoreApplication::translate(
            "main", "the window opens one list file at most; marquell render --help shows the command line"));
        return 2;
    }
    if (!HasDisplay()) {
        QCoreApplication core(argc, argv);
        const sign::Translation translation;
        std::fputs(QCoreApplication::translate("main",
                                               "marquell: no display found; start it from a desktop session or under "
                                               "xvfb-run build/app/marquell\n"
                                               "To build a GIF without a window: marquell render --help\n")
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        return 2;
    }
    // The window's libraries are loaded only now, so that the command line never pays for them.
    std::optional<app::WindowModule> window;
    try {
        window.emplace();
    } catch (const app::WindowLoadError& error) {
        QCoreApplication core(argc, argv);
        const sign::Translation translation;
        sign::PrintError(QCoreApplication::translate("main", "the window cannot start: %1 cannot be loaded: %2")
                       .arg(QString::fromStdString(error.Path()), QString::fromLocal8Bit(error.Reason())));
        return 2;
    }
    // The pointer goes into main's own list and argc is main's own variable, so both outlive the
    // call.
    return window->Run(argc, argv, arguments.size() == 2 ? &arguments[1] : nullptr);
}
