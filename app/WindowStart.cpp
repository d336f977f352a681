#include "app/WindowStart.h"

#include "app/Application.h"
#include "app/MainForm.h"
#include "app/widgets/ErrorBox.h"
#include "sign/FontSource.h"
#include "sign/Names.h"
#include "sign/Translation.h"
#include "sign/list/Printable.h"
#include "surface/Font.h"

#include <QThread>

#include <fontconfig/fontconfig.h>

#include <thread>

namespace app {
namespace {

// The form's first build needs the fonts' catalog, the offered families and the start font's
// face, and the toolkit's first text the desktop's font configuration: they are read on a
// thread of their own while the application object connects to the display. What the thread
// learns stays in the font library and in fontconfig; should it fail, the form asks again and
// shows why.
class FontsWarmedMeanwhile {
public:
    FontsWarmedMeanwhile()
    {
        // Qt takes the first thread that uses it for its main thread: this one, before the other.
        QThread::currentThread();
        thread_ = std::thread([] {
            FcInit();
            try {
                const sign::FontSource fonts = sign::FontSource::Installed();
                const QString first = fonts.Offered(sign::PreferredFonts).value(0);
                fonts.Sizes(first);
                surface::GetFontMetrics({first, sign::StartSize});
            } catch (const std::exception&) {
            }
        });
    }
    ~FontsWarmedMeanwhile() { Join(); }
    FontsWarmedMeanwhile(const FontsWarmedMeanwhile&) = delete;
    FontsWarmedMeanwhile& operator=(const FontsWarmedMeanwhile&) = delete;

    void Join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

} // namespace

int RunWindow(int& argc, char** argv, const QString* listFile, const std::function<void(TMainForm&)>& shown)
{
    FontsWarmedMeanwhile fonts;
    Application application(argc, argv);
    const sign::Translation translation;
    QApplication::setApplicationName(QStringLiteral("Marquell"));
    QGuiApplication::setDesktopFileName(QStringLiteral(MARQUELL_APP_ID));
    fonts.Join();
    TMainForm form(sign::FontSource::Installed());
    form.show();
    if (shown)
        shown(form);
    if (listFile) {
        // A list that cannot be read leaves the window as it starts, and says why.
        try {
            form.OpenList(*listFile);
        } catch (const std::exception& error) {
            const QString text = QString::fromUtf8(error.what());
            sign::PrintError(text);
            ShowErrorBox(text);
        }
    }
    return application.exec();
}

} // namespace app
