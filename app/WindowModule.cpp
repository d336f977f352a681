// The window's module: everything the window needs beyond the command line, loaded only when the
// window is wanted, so that a render never loads or relocates the widget libraries.
#include "app/Application.h"
#include "app/MainForm.h"
#include "app/WindowEntry.h"
#include "app/widgets/ErrorBox.h"
#include "sign/FontSource.h"
#include "sign/Translation.h"
#include "sign/list/Printable.h"

#include <type_traits>

extern "C" [[gnu::visibility("default")]] int MarquellRunWindow(int* argc, char** argv, const QString* listFile)
{
    app::Application application(*argc, argv);
    const sign::Translation translation;
    QApplication::setApplicationName(QStringLiteral("Marquell"));
    QGuiApplication::setDesktopFileName(QStringLiteral(MARQUELL_APP_ID));
    app::TMainForm form(sign::FontSource::Installed());
    form.show();
    if (listFile) {
        // A list that cannot be read leaves the window as it starts, and says why.
        try {
            form.OpenList(*listFile);
        } catch (const std::exception& error) {
            const QString text = QString::fromUtf8(error.what());
            sign::PrintError(text);
            app::ShowErrorBox(text);
        }
    }
    return application.exec();
}

static_assert(std::is_same_v<decltype(MarquellRunWindow), MarquellWindowEntry>);
