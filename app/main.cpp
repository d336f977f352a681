#include "app/Application.h"
#include "app/FontSource.h"
#include "app/MainForm.h"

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

} // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("marquell: no display found; start it from a desktop session or under xvfb-run build/app/marquell\n",
                   stderr);
        return 2;
    }
    app::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marquell"));
    app::TMainForm form(app::FontSource::Installed());
    form.show();
    return application.exec();
}
