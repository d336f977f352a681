// Keystroke to new text on screen: the wall time from one real key typed into the message edit
// of the shown window to the new picture painted by the preview control and on the X server,
// for the default sign and the largest the window allows. Each repetition is one keystroke, the
// next one deleting what it typed. It needs a display: tools/bench_window.sh runs it on a private
// X server with the xcb platform, since the offscreen platform puts nothing on a screen.
#include "app/widgets/CheckBox.h"
#include "sign/FontSource.h"
#include "app/MainForm.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SpinEdit.h"
#include "support_bench.h"
#include "gif/GIFImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace {

constexpr double GoalMs = 40;

struct Case {
    const char* name;
    int panelsWide, panelsHigh;
    int length;  // characters of the message after the keystrokes that type its last one
};

// Rotate, step 1, is the window's first effect and what it starts with; Animate is on.
constexpr Case Cases[] = {{"4x1_panels_40_chars_rotate_1", 4, 1, 40},
                          {"20x5_panels_999_chars_rotate_1", 20, 5, 999}};

// Notes the first paint of the preview control that begins after its picture changed.
class NewPicturePaint : public QObject {
public:
    explicit NewPicturePaint(app::PreviewImage& preview) : preview_(preview) { preview.installEventFilter(this); }

    void Expect(const gif::TGIFImage* old)
    {
        old_ = old;
        painted_ = false;
    }
    bool Painted() const { return painted_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && preview_.Picture() != old_)
            painted_ = true;
        return false;
    }

private:
    app::PreviewImage& preview_;
    const gif::TGIFImage* old_ = nullptr;
    bool painted_ = false;
};

class Window {
public:
    Window() : form_(sign::FontSource::Installed()), paint_(*form_.Image)
    {
        form_.AnimateCheckBox->setChecked(true);
        form_.show();
        if (!QTest::qWaitForWindowExposed(&form_))
            throw std::runtime_error("The window was not shown on the display");
        form_.activateWindow();
        form_.Edit->setFocus();
    }

    // Puts the sign's size and the message one keystroke before or after `c.length`, which
    // builds outside the timed part. A build writes into the pixel memory the picture before
    // the last gave back; after the sign grew, the first two builds find none of that size and
    // fault in fresh memory (about 60 ms more on the largest sign). Two more builds at the new
    // size, as a typist's first keystrokes there, make the timed one a keystroke of typing.
    void Prepare(const Case& c, bool typeNext)
    {
        const QString width = QString::number(c.panelsWide), height = QString::number(c.panelsHigh);
        const bool resized = form_.WidthEdit->text() != width || form_.HeightEdit->text() != height;
        form_.WidthEdit->setText(width);
        form_.HeightEdit->setText(height);
        const QString text = bench::SignMessage(typeNext ? c.length - 1 : c.length);
        if (resized) {
            for (const QString& typed : {text + QLatin1Char('x'), text + QStringLiteral("xx")}) {
                form_.Edit->setText(typed);
                Settle();
            }
        }
        if (form_.Edit->text() != text)
            form_.Edit->setText(text);
        form_.Edit->end(false);
        Settle();
    }

    // Types the message's last character, or deletes it, and serves the window until the
    // preview has painted the new picture and the X server has it. Returns the seconds to
    // the new picture in the window and those to the screen.
    std::pair<double, double> Keystroke(const Case& c, bool typeNext)
    {
        paint_.Expect(form_.Image->Picture());
        QElapsedTimer clock;
        clock.start();
        if (typeNext)
            QTest::keyClick(form_.Edit, bench::SignMessage(c.length).back().toLatin1());
        else
            QTest::keyClick(form_.Edit, Qt::Key_Backspace);
        const double built = double(clock.nsecsElapsed()) * 1e-9;
        if (form_.Edit->text().size() != (typeNext ? c.length : c.length - 1))
            throw std::runtime_error("The keystroke did not reach the message edit");
        while (!paint_.Painted()) {
            if (clock.elapsed() > 10000)
                throw std::runtime_error("The preview did not paint the new picture within 10 s");
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        // The repaint ends with the window's buffer put to the X server; reading a pixel back
        // is a round trip, answered only after the server has drawn everything sent before it.
        const QPoint at = form_.Image->mapTo(&form_, QPoint(0, 0));
        form_.screen()->grabWindow(form_.winId(), at.x(), at.y(), 1, 1);
        return {built, double(clock.nsecsElapsed()) * 1e-9};
    }

    int Frames() const { return form_.Image->Picture() ? form_.Image->Picture()->FrameCount() : 0; }

private:
    // Lets the builds and paints a preparation started finish.
    void Settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    app::TMainForm form_;
    NewPicturePaint paint_;
};

void TypeAndDelete(benchmark::State& state, Window& window, const Case& c, int& keystroke)
{
    for (auto _ : state) {
        const bool typeNext = keystroke++ % 2 == 0;
        state.PauseTiming();
        window.Prepare(c, typeNext);
        state.ResumeTiming();
        const auto [built, shown] = window.Keystroke(c, typeNext);
        state.SetIterationTime(shown);
        state.counters["build_ms"] = built * 1e3;
        state.counters["paint_ms"] = (shown - built) * 1e3;
    }
    state.counters["frames"] = window.Frames();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "bench_window measures what reaches an X display and runs on the xcb platform, not %s: "
                             "start it with tools/bench_window.sh\n",
                     qPrintable(QGuiApplication::platformName()));
        return 2;
    }
    Window window;
    int keystrokes[std::size(Cases)] = {};
    for (size_t i = 0; i < std::size(Cases); ++i)
        benchmark::RegisterBenchmark(Cases[i].name,
                                     [&window, &keystrokes, i](benchmark::State& state) {
                                         TypeAndDelete(state, window, Cases[i], keystrokes[i]);
                                     })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return bench::Run(argc, argv, 21, [](const bench::Results& results) {
        std::printf("goal: median and 90th percentile <= %.0f ms\n", GoalMs);
        for (const Case& c : Cases) {
            const auto samples = results.All().find(c.name);
            if (samples == results.All().end())
                continue;
            const double median = results.Seconds(c.name) * 1e3;
            const double p90 = bench::Percentile(samples->second.seconds, 0.9) * 1e3;
            std::printf("  %-40s median %6.1f ms, p90 %6.1f ms, %s\n", c.name, median, p90,
                        std::max(median, p90) <= GoalMs ? "met" : "missed");
        }
    });
}
