// Closing the window while the preview plays must end the program promptly, every time. Each
// run is a child process (this test program again, running the disabled child test), which
// shows a window with an animated preview, plays it and closes it in one of three ways.
#include "preview/GIFImageDraw.h"
#include "preview/GIFPainter.h"
#include "support_player.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

constexpr int runs = 50;
const char* const runVariable = "MARQUELL_SHUTDOWN_RUN";

// The preview control as the window has it: holds a picture, draws it on paint and repaints
// when the picture changes.
class Preview final : public QWidget {
public:
    // The new picture comes first, then the old one goes, which stops its player.
    void SetPicture(std::unique_ptr<gif::TGIFImage> picture)
    {
        picture->OnChange = [this] { update(); };
        std::swap(picture_, picture);
        picture.reset();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (picture_)
            preview::Draw(*picture_, painter, rect());
    }

private:
    std::unique_ptr<gif::TGIFImage> picture_;
};

enum class Ending { Close, RebuildThenClose, CloseUnderModalBox };

TEST(ShutdownChild, DISABLED_PlayAndClose)
{
    const int run = qEnvironmentVariableIntValue(runVariable);
    const auto ending = Ending(run % 3);
    const int framesBeforeEnding = 1 + run % 7;

    auto* window = new Preview;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(320, 80);
    int frames = 0;           // OnFramePaint of the first picture
    int framesWhenGone = -1;  // ... when that picture was destroyed
    auto rebuild = [&] {
        window->SetPicture(MakeLoop(4, 3, 160, 40));
        if (framesWhenGone < 0)
            framesWhenGone = frames;
    };
    auto end = [&] {
        if (ending == Ending::Close) {
            window->close();
        } else if (ending == Ending::RebuildThenClose) {
            rebuild();
            rebuild();
            QTimer::singleShot(run % 50, window, &QWidget::close);
        } else {
            auto* box = new QMessageBox(QMessageBox::Warning, "Marquell", "A modal box over the playing preview");
            box->setAttribute(Qt::WA_DeleteOnClose);
            QTimer::singleShot(run % 40, box, [&, box] {
                rebuild();
                window->close();
                QTimer::singleShot(run % 30, box, &QMessageBox::accept);
            });
            box->exec();
        }
    };

    // The largest sign, frames of 36 ms.
    auto first = MakeLoop(4, 3, 160, 40);
    first->OnFramePaint = [&](const gif::PaintEvent&) {
        if (++frames == framesBeforeEnding)
            QTimer::singleShot(0, window, end);
    };
    window->SetPicture(std::move(first));
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, [&] {
        if (framesWhenGone < 0)
            framesWhenGone = frames;
        loop.quit();
    });
    window->show();
    loop.exec();

    EXPECT_GE(frames, framesBeforeEnding);
    EXPECT_EQ(frames, framesWhenGone);
}

TEST(Shutdown, ClosingThePlayingPreviewEndsTheProgramPromptlyEveryTime)
{
    const auto started = std::chrono::steady_clock::now();
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(runVariable, QString::number(run));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=ShutdownChild.DISABLED_PlayAndClose"});
        ASSERT_TRUE(child.waitForStarted()) << "run " << run;
        if (!child.waitForFinished(30'000)) {
            child.kill();
            child.waitForFinished();
            FAIL() << "run " << run << " did not end within 30 s:\n" << child.readAll().toStdString();
        }
        const bool clean = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        EXPECT_TRUE(clean) << "run " << run << ":\n" << child.readAll().toStdString();
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds", QString::number(seconds, 'f', 1).toStdString());
}

} // namespace
