// The build, the preview and Save, driven through the real window: what each control change
// builds, the frame counter, the depth warning, and what a save writes and restores.
#include "sign/support_file_size_limit.h"
#include "support_form.h"
#include "support/PumpUntil.h"
#include "sign/support_small_filesystem.h"
#include "sign/support_unprivileged.h"

#include "sign/AtomicFileStream.h"
#include "sign/BuildMemory.h"
#include "app/widgets/CheckBox.h"
#include "app/widgets/ListBox.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/StatusBar.h"
#include "gif/GIFImage.h"
#include "render/Stamp.h"
#include "surface/Bitmap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace app::testing {
namespace {

// Appends frames of one colour, each stamped with a delay, as the effects engine does.
void AppendFrames(gif::TGIFImage& image, int count, surface::Color color)
{
    // One bitmap serves all count frames and takes its size from the image, so the image must
    // already have its screen size when a hook calls this. The colour fills the whole frame, which
    // lets a test judge a frame by single pixels.
    surface::Bitmap frame(image.ScreenWidth(), image.ScreenHeight());
    frame.SetBrushColor(color);
    frame.FillRect({0, 0, frame.Width(), frame.Height()});
    for (int i = 0; i < count; ++i) {
        image.AppendFrame(frame);
        render::StampFrame(image, 1);
    }
}

// Gives an empty text for a null pointer or for a window that is not a message box, since the cast
// then yields null. A test that compares the text fails instead of crashing.
QString MessageBoxText(QWidget* modal)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    return box ? box->text() : QString();
}

// What the tests need to know about a saved file. The -1 stays when the file cannot be opened or
// read through, so that case differs from a file holding no images.
struct Decoded {
    int frames = -1;
    std::vector<int> delays;
    bool loopsForever = false;
    QList<QRgb> globalTable;  // as stored, padding included
};

// Reads the file back through giflib rather than TGIFImage. All values are copied out, so the
// result stays valid after the giflib handle is closed.
Decoded DecodeFile(const QString& path)
{
    Decoded result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif)
        return result;
    // A failed read skips the block but still reaches DGifCloseFile, so the handle is released and
    // frames keeps its -1.
    if (DGifSlurp(gif) == GIF_OK) {
        result.frames = gif->ImageCount;
        // The map pointer is null when the file has no global table, hence the check in the loop
        // condition; the table then stays empty.
        for (int i = 0; gif->SColorMap && i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            result.globalTable.append(qRgb(c.Red, c.Green, c.Blue));
        }
        for (int i = 0; i < gif->ImageCount; ++i) {
            // An image without a graphics control extension gives a delay of 0. One delay is
            // pushed for each image either way, so delays and frames agree in number.
            GraphicsControlBlock gcb{};
            DGifSavedExtensionToGCB(gif, i, &gcb);
            result.delays.push_back(gcb.DelayTime);
            for (int e = 0; e < gif->SavedImages[i].ExtensionBlockCount; ++e) {
                const ExtensionBlock& block = gif->SavedImages[i].ExtensionBlocks[e];
                // The loop count is not in the application block itself but in the data block
                // after it, which giflib keeps as the next extension block. That is why e + 1 must
                // exist before it is read.
                if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                    std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 &&
                    e + 1 < gif->SavedImages[i].ExtensionBlockCount) {
                    const ExtensionBlock& data = gif->SavedImages[i].ExtensionBlocks[e + 1];
                    // The data is one id byte and then the count, low byte first, where a count of
                    // 0 means no end. The bytes 01 00 00 give true, while 01 03 00, three loops,
                    // gives false.
                    result.loopsForever = data.ByteCount >= 3 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
                }
            }
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

TEST(BuildTest, DefaultsShowOneStillFrameOfTheSignsSize)
{
    const auto form = ShowTestForm();
    gif::TGIFImage* picture = form->Image->Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ScreenWidth(), 32);
    EXPECT_EQ(picture->ScreenHeight(), 8);
    EXPECT_EQ(picture->FrameCount(), 1);
    EXPECT_EQ(picture->PixelDepth(), 1);
    // A still picture starts no player on its paint, so no frame counter can come.
    form->Image->repaint();
    EXPECT_EQ(picture->PainterCount(), 0);
    // A frame counter reaches the status bar through the event loop, so pending events are served
    // before the text is checked. Without this an unwanted counter could go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->StatusBar->Text(), QString());
}

TEST(BuildTest, AllMessagesCountOnlyTogetherWithAnimate)
{
    const auto form = ShowTestForm();
    form->InsertButton->click();
    form->InsertButton->click();
    form->ListBox->setFocus();
    ClickLine(*form, 1);
    form->rendered.clear();

    form->AllMessagesCheckBox->setChecked(true);
    // Without Animate the selected message alone is drawn, even with all messages asked for. The
    // two inserts made three messages, so Animate then brings in 0, 1 and 2.
    EXPECT_EQ(form->rendered, (QList<int>{1}));
    form->rendered.clear();
    form->AnimateCheckBox->setChecked(true);
    EXPECT_EQ(form->rendered, (QList<int>{0, 1, 2}));
}

TEST(BuildTest, PanelCountsAreHeldToTheirRangeWhileTyping)
{
    const auto form = ShowTestForm();
    struct Case {
        QString width, height;
        int pixelsWide, pixelsHigh;
    };
    // Each count stands for 8 pixels. An empty text, a lone minus and 0 are held to 1, giving 8
    // pixels; a height of 9 is held to 5, giving 40, and a width of 25 to 20, giving 160.
    for (const Case& c :
         {Case{"", "1", 8, 8}, Case{"-", "2", 8, 16}, Case{"0", "9", 8, 40}, Case{"25", "3", 160, 24}}) {
        form->HeightEdit->setText(c.height);
        form->WidthEdit->setText(c.width);
        // The picture is fetched anew in each round, because a build puts another one in the
        // preview and an earlier pointer must not be used after that.
        const gif::TGIFImage* picture = form->Image->Picture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->ScreenWidth(), c.pixelsWide) << c.width.toStdString();
        EXPECT_EQ(picture->ScreenHeight(), c.pixelsHigh) << c.height.toStdString();
    }
}

TEST(BuildTest, FrameCounterNamesEachFrameAndStartsAgainWhenTheAnimationLoops)
{
    const auto form = ShowTestForm();
    // The hook stands in for the drawing of a message. It has to be in place before Animate is
    // checked, since that change builds at once.
    form->addMessage = [](gif::TGIFImage& image, int) { AppendFrames(image, 12, surface::Black); };
    QStringList seen;
    QObject::connect(form->StatusBar, &QStatusBar::messageChanged, [&](const QString& text) { seen.append(text); });
    form->AnimateCheckBox->setChecked(true);
    // Thirteen texts are one full pass of 12 frames and the first frame of the next. The listener
    // was connected before the animation began, so the first counter is not missed.
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 13, 10000);

    QStringList expected;
    // Frames are counted from 0, so a pass runs from "0 of 12" to "11 of 12" and the thirteenth
    // text is "0 of 12" again.
    for (int i = 0; i < 12; ++i)
        expected.append(QStringLiteral("%1 of 12").arg(i));
    expected.append(QStringLiteral("0 of 12"));
    EXPECT_EQ(seen.mid(0, 13), expected);

    // Without the hook the window draws the message itself, so unchecking Animate yields a real
    // still picture rather than the 12 frames again.
    form->addMessage = nullptr;
    form->AnimateCheckBox->setChecked(false);
    EXPECT_EQ(form->StatusBar->Text(), QString());
    // The old player is stopped with its picture; what it posted before is served here, and
    // the still picture's paint starts no new one.
    form->Image->repaint();
    EXPECT_EQ(form->Image->Picture()->PainterCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->StatusBar->Text(), QString()) << "no counter of the old animation may follow";
}

TEST(BuildTest, DepthAboveOneRaisesTheWarningAndTheNewPreviewFollows)
{
    const auto form = ShowTestForm();
    form->addMessage = [](gif::TGIFImage& image, int) {
        AppendFrames(image, 1, surface::Black);
        AppendFrames(image, 1, surface::White);
        // The grey is a third colour. One bit can index only two entries, so three colours need 2
        // bits per pixel, the number the warning states.
        AppendFrames(image, 1, surface::Color{102, 102, 102});
    };
    QString warning;
    // The watcher must be set before the click: the box is modal and runs inside it, so the click
    // returns only once the box has been closed.
    const auto watcher = OnNextModal([&](QWidget* modal) {
        warning = MessageBoxText(modal);
        modal->close();
    });
    form->RefreshButton->click();
    EXPECT_EQ(warning, QStringLiteral("BitsPerPixel = 2"));
    ASSERT_NE(form->Image->Picture(), nullptr);
    EXPECT_EQ(form->Image->Picture()->FrameCount(), 3);

    // Black and white only: no box at all.
    form->addMessage = [](gif::TGIFImage& image, int) {
        AppendFrames(image, 1, surface::Black);
        AppendFrames(image, 1, surface::White);
    };
    bool boxShown = false;
    const auto noBox = OnNextModal([&](QWidget* modal) {
        boxShown = true;
        modal->close();
    });
    form->RefreshButton->click();
    // The warning would be shown inside the click, as the one above was.
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(form->Image->Picture()->FrameCount(), 2);
}

// Large builds free their built image on another thread, and their pixels come from blocks the
// pictures before gave back: each preview still holds exactly its own build's frames.
TEST(BuildTest, LargeBuildsOneAfterAnotherEachShowTheirOwnFrames)
{
    const auto form = ShowTestForm();
    // This is the largest size the two fields allow. At 160 x 40 a frame has 6400 pixels, so even
    // the first build of 200 frames comes to 1,280,000.
    form->WidthEdit->setText(QStringLiteral("20"));
    form->HeightEdit->setText(QStringLiteral("5"));
    form->AnimateCheckBox->setChecked(true);
    for (int build = 0; build < 4; ++build) {
        const int count = 200 + 50 * build;  // 160 x 40 pixels each: above a million in all
        // The two colours change places from build to build. Frame 0 is black in build 0 and white
        // in build 1, so pixels left over from the picture before would show as the wrong colour.
        const surface::Color first = build % 2 ? surface::White : surface::Black;
        const surface::Color second = build % 2 ? surface::Black : surface::White;
        // Capturing by reference works because the build runs inside the click below, while count
        // and both colours of this round still exist.
        form->addMessage = [&](gif::TGIFImage& image, int) {
            for (int i = 0; i < count; ++i)
                AppendFrames(image, 1, i % 3 ? second : first);
        };
        form->RefreshButton->click();
        gif::TGIFImage* picture = form->Image->Picture();
        ASSERT_NE(picture, nullptr);
        // This has to be an ASSERT: with fewer frames than expected the loop below would ask for
        // frames that are not there.
        ASSERT_EQ(picture->FrameCount(), count);
        for (int i = 0; i < count; ++i) {
            gif::TGIFSubImage& frame = picture->FrameAt(i);
            const surface::Color expected = i % 3 ? second : first;
            // A pixel is an index into the colour table, so it is looked up before comparing. The
            // first and the last pixel of the frame are tested, which catches a frame that was
            // filled or copied only in part.
            ASSERT_EQ(picture->GlobalColorMap().Entry(frame.Pixel(0, 0)), expected) << "build " << build << " frame " << i;
            ASSERT_EQ(picture->GlobalColorMap().Entry(frame.Pixel(159, 39)), expected);
        }
    }
}

TEST(BuildTest, FailedBuildShowsTheErrorKeepsThePreviewAndRestoresTheCursor)
{
    const auto form = ShowTestForm();
    const gif::TGIFImage* before = form->Image->Picture();
    form->addMessage = [](gif::TGIFImage&, int) { throw gif::GIFException("Color not in color table"); };
    // The exception leaves through click() and reaches the test. The checks after it compare the
    // picture by address, so the preview must still hold the very same object, and no override
    // cursor may be left on the stack.
    EXPECT_THROW(form->RefreshButton->click(), gif::GIFException);
    EXPECT_EQ(form->Image->Picture(), before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The error a click of RefreshButton raises, or an empty text.
QString BuildError(TestForm& form)
{
    // Only the memory error is turned into text. Any other exception passes through and fails the
    // calling test, so an empty result means the build went through.
    try {
        form.RefreshButton->click();
    } catch (const sign::BuildMemoryError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST(BuildTest, ABuildBeyondTheMemoryBudgetIsRefusedAndThePreviewAndListStay)
{
    const auto form = ShowTestForm();
    form->InsertButton->click();
    form->AnimateCheckBox->setChecked(true);
    form->AllMessagesCheckBox->setChecked(true);
    const gif::TGIFImage* before = form->Image->Picture();
    // The two-message animation is built once without a limit, and its frame count is then
    // expected in the text of the refusal.
    const int frames = before->FrameCount();
    const QStringList lines = Lines(*form);
    form->rendered.clear();

    // The hook replaces the window's own budget, so the outcome does not depend on the machine.
    // The 10000 bytes come back in the message as about 10 KB.
    form->MemoryBudget = [] { return std::optional<uint64_t>(10000); };
    const QString error = BuildError(*form);
    EXPECT_TRUE(error.contains(QStringLiteral("all 2 messages (%1 frames of 32 x 8 pixels)").arg(frames)))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("about 10 KB of memory is free"))) << error.toStdString();
    EXPECT_TRUE(form->rendered.isEmpty()) << "refused before anything was drawn";
    EXPECT_EQ(form->Image->Picture(), before);
    EXPECT_EQ(Lines(*form), lines);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A budget it fits in builds as before.
    form->MemoryBudget = [] { return std::optional<uint64_t>(uint64_t(1) << 30); };
    // With one gigabyte allowed the same build succeeds, so the refusal left nothing behind that
    // would block later builds. The new address shows that a picture was really built.
    EXPECT_EQ(BuildError(*form), QString());
    EXPECT_NE(form->Image->Picture(), before);
    EXPECT_EQ(form->Image->Picture()->FrameCount(), frames);
}

// A field of a /proc file given in kB ("MemAvailable:   123 kB"), in bytes, read the slow way;
// none when the file or the field is missing.
std::optional<uint64_t> ProcBytes(const char* path, const char* field)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // With the multiline option ^ and $ match at each line, so the field must begin a line and the
    // line must end in kB. "MemAvailable:   123 kB" captures 123 and returns 123 * 1024 = 125952.
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(field)),
                           QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(file.readAll()));
    if (!line.hasMatch())
        return std::nullopt;
    return line.captured(1).toULongLong() * 1024;
}

// The window's own budget: the system's MemAvailable in bytes, as the file states it (read here
// the slow way), give or take what other processes took or gave back in between.
TEST(BuildTest, TheMemoryBudgetIsTheSystemsAvailableMemory)
{
    const std::optional<uint64_t> stated = ProcBytes("/proc/meminfo", "MemAvailable");
    ASSERT_TRUE(stated.has_value());
    const std::optional<uint64_t> budget = sign::AvailableMemory();
    ASSERT_TRUE(budget.has_value());
    // The tolerance is a tenth of the stated value but at least 64 MiB. With 8 GiB available that
    // allows about 0.8 GiB; below 640 MiB the fixed floor takes over.
    EXPECT_NEAR(double(*budget), double(*stated), std::max(double(*stated) / 10, 64.0 * 1024 * 1024));
}

// The window keeps its /proc files open between builds, and each ask reads them afresh: under
// an address-space limit, half a gigabyte mapped between two asks takes half a gigabyte off the
// second answer.
TEST(BuildTest, TheWindowsBudgetIsReadAgainOnEveryAsk)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space, so no limit can be set";
#endif
    const auto form = ShowTestForm();
    // One GiB of room under the limit, half a GiB mapped, and 64 MiB of tolerance. The tolerance
    // is far smaller than the mapping, so an answer that was not read afresh cannot pass.
    constexpr uint64_t Headroom = uint64_t(1) << 30, Mapped = uint64_t(1) << 29, Slack = uint64_t(64) << 20;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
    const std::optional<uint64_t> before = form->MemoryBudget();
    ASSERT_TRUE(before.has_value());
    const std::optional<uint64_t> size = ProcBytes("/proc/self/status", "VmSize");
    ASSERT_TRUE(size.has_value());
    // The limit is set from the address space already in use, so about Headroom is left to the
    // process. Only the soft limit is lowered; the hard one is kept, since otherwise the old value
    // could not be restored without privileges.
    const rlimit limit{rlim_t(*size + Headroom), saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    // No ASSERT may stand between here and the restoring setrlimit call. An early return would
    // leave the limit and the mapping in force for the tests that follow, so the results are only
    // checked afterwards.
    const std::optional<uint64_t> limited = form->MemoryBudget();
    // Pages without access and without reserve take address space but no real memory. The second
    // answer can therefore fall only because of the address-space limit, not because the system
    // has less memory.
    void* reserved = ::mmap(nullptr, Mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    const std::optional<uint64_t> afterMapping = form->MemoryBudget();
    if (reserved != MAP_FAILED)
        ::munmap(reserved, Mapped);
    ::setrlimit(RLIMIT_AS, &saved);
    ASSERT_NE(reserved, MAP_FAILED);
    ASSERT_TRUE(limited.has_value() && afterMapping.has_value());
    // The budget is the smaller of the system's free memory and the address space left. With 8 GiB
    // free the two answers are near 1 GiB and then near 512 MiB; on a machine with less free
    // memory than that, the first value rules instead.
    EXPECT_NEAR(double(*limited), double(std::min(*before, Headroom)), double(Slack));
    EXPECT_NEAR(double(*afterMapping), double(std::min(*before, Headroom - Mapped)), double(Slack));
}

TEST(BuildTest, RunningOutOfMemorySaysWhichBuildAndHowLargeAndKeepsThePreview)
{
    const auto form = ShowTestForm();
    const gif::TGIFImage* before = form->Image->Picture();
    // The hook fails after it has appended frames, so a partly built image has to be discarded
    // while the preview keeps its picture.
    form->addMessage = [](gif::TGIFImage& image, int) {
        AppendFrames(image, 3, surface::Black);
        throw std::bad_alloc();
    };
    const QString error = BuildError(*form);
    // The text names 1 frame although the hook appended 3, so the figure is not counted from the
    // broken image. BuildError catches BuildMemoryError alone, so the plain bad_alloc must have
    // been turned into one on the way.
    EXPECT_TRUE(
        error.contains(QLatin1String("The still picture of message 1 (1 frame of 32 x 8 pixels) ran out of memory")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("needs about"))) << error.toStdString();
    EXPECT_EQ(form->Image->Picture(), before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BuildTest, AnAnimationWhosePlayerCannotStartIsShownStillWithAnErrorAndTheWindowStillWorks)
{
    auto form = ShowTestForm();
    // This hook replaces the start of the player's thread; returning false plays the part of a
    // system that cannot start another one.
    form->Image->SetThreadStart([](QThread&, QThread::Priority) { return false; });
    form->addMessage = [](gif::TGIFImage& image, int) { AppendFrames(image, 12, surface::White); };
    QString error;
    auto watcher = OnNextModal([&](QWidget* modal) {
        error = MessageBoxText(modal);
        modal->close();
    });
    form->AnimateCheckBox->setChecked(true);
    // The player is started by a paint, not by the check box itself, so the event loop has to run
    // before the box can appear.
    QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 10000);
    EXPECT_TRUE(error.contains(QLatin1String("cannot be played"))) << error.toStdString();
    ASSERT_NE(form->Image->Picture(), nullptr);
    EXPECT_EQ(form->Image->Picture()->FrameCount(), 12);
    EXPECT_EQ(form->StatusBar->Text(), QString()) << "no frame counter without a player";
    const QImage shown = form->Image->grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::white)) << "the first frame, still";

    // The window goes on answering: a click and a keystroke each build again.
    BuildCounter builds(*form);
    form->addMessage = nullptr;
    Click(form->AnimateCheckBox);
    EXPECT_FALSE(form->AnimateCheckBox->isChecked());
    form->Edit->setFocus();
    QTest::keyClick(form->Edit, Qt::Key_X);
    // One build comes from unchecking Animate and one from the typed X. The counter was created
    // after the failed animation, so that build is not included.
    EXPECT_EQ(builds.Count(), 2);
    EXPECT_EQ(form->Image->Picture()->FrameCount(), 1);
    // The keystroke changed the text, so closing may ask about saving. The hook answers in place
    // of the question, and close() does not wait for a user.
    form->AskSaveChanges = [] { return TMainForm::SaveChanges::Discard; };
    form->close();
    QTest::qWait(50);
    form.reset();
}

TEST(BuildTest, APlayerThatCannotStartIsReportedOncePerChangeOfAnimate)
{
    auto form = ShowTestForm();
    form->Image->SetThreadStart([](QThread&, QThread::Priority) { return false; });
    form->addMessage = [](gif::TGIFImage& image, int) { AppendFrames(image, 12, surface::White); };
    int boxes = 0;
    // The timer goes on ticking for the whole test and counts each modal window it closes. A box
    // that comes when none is expected therefore raises the count instead of blocking the test.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++boxes;
            modal->close();
        }
    });
    closer.start();
    // Paints now, and opens whatever box the paint asked for.
    auto paint = [&form] {
        // The repaint tries to start the player at once, and the events after it deliver any box
        // it asked for. The result is true when the picture has lost its Animate flag, which means
        // that its player failed and it is shown still.
        form->Image->repaint();
        QCoreApplication::processEvents();
        return form->Image->Picture() && !(form->Image->Picture()->PaintFlags & gif::GIFPaint::Animate);
    };

    form->AnimateCheckBox->setChecked(true);
    ASSERT_TRUE(PumpUntil([&boxes] { return boxes == 1; }));

    // Each keystroke builds a new picture whose player fails again, shown still without a box.
    BuildCounter builds(*form);
    form->Edit->setFocus();
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C}) {
        QTest::keyClick(form->Edit, key);
        EXPECT_TRUE(paint()) << "the new picture's player did not fail";
    }
    // Three keystrokes make three pictures, each with a failed player, yet the count of boxes
    // stays at the one from checking Animate.
    EXPECT_EQ(builds.Count(), 3);
    EXPECT_EQ(boxes, 1);

    // A change of Animate makes the failure news again (this build ignores Animate: its
    // pictures always play).
    Click(form->AnimateCheckBox);
    EXPECT_FALSE(form->AnimateCheckBox->isChecked());
    EXPECT_TRUE(PumpUntil([&boxes] { return boxes == 2; }));
    form->Edit->setFocus();
    // After the second box the failure is old news again: another keystroke builds, its player
    // fails, and the count stays at 2.
    QTest::keyClick(form->Edit, Qt::Key_D);
    EXPECT_TRUE(paint());
    EXPECT_EQ(boxes, 2);
    form->AskSaveChanges = [] { return TMainForm::SaveChanges::Discard; };
    form->close();
    form.reset();
}

// The save dialog runs its own event loop inside the click on SaveButton, so a test must call
// AnswerDialog before the click. The timer then does the user's part from within that loop, and
// the fields record what it saw for the checks after the click returns.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ShowTestForm();
        form->Edit->setText(QStringLiteral("Hi"));
    }

    // Answers the save dialog with a file name, or cancels it when the name is empty. The
    // question whether to replace a file is answered yes; any other box is closed, noted, and
    // the dialog it came from, if still open, cancelled.
    void AnswerDialog(const QString& name)
    {
        // A new timer replaces the one before, so a second call in the same test ends the earlier
        // answer and its name is no longer typed.
        watcher = std::make_unique<QTimer>();
        watcher->setInterval(10);
        QObject::connect(watcher.get(), &QTimer::timeout, [this, name] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // Boxes are looked for first, because a box opened over the dialog is the active modal
            // window while the dialog waits below it.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                    yes->click();
                    return;
                }
                boxes.append(box->text());
                box->accept();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // A dialog that was answered and is active again did not accept its name. It is
            // cancelled, since otherwise its loop would go on and the click would never return.
            if (answered.contains(modal)) {
                dialogStayedOpen = true;
                dialog->reject();
                return;
            }
            answered.append(modal);
            // Noted while the dialog is open, because by the time the click returns the save has
            // put the check box back.
            dialogWasAnimated = form->AnimateCheckBox->isChecked();
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed as a user would: the dialog reads its file name field when it accepts.
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // A dialog without Qt's own file name field would give null here. The ASSERT only
            // leaves this lambda, not the test.
            ASSERT_NE(field, nullptr);
            field->setText(name);
            // Queued: a box the dialog opens runs its own loop, and this watcher must see it.
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
        });
        watcher->start();
    }

    // Saves through the window to path; the error the save raised, or an empty text.
    QString SaveRaising(const QString& path)
    {
        AnswerDialog(path);
        try {
            form->SaveButton->click();
        } catch (const sign::FileError& e) {
            // The text is copied while the exception still exists. Other exception types go on to
            // the test, so an empty result stands for a save or a cancel without an error.
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    std::unique_ptr<TestForm> form;
    std::unique_ptr<QTimer> watcher;
    // A QPointer turns null when its dialog is destroyed, so a later dialog at the same address is
    // not mistaken for one already answered. Tests that save more than once clear the list as
    // well.
    QList<QPointer<QWidget>> answered;
    QStringList boxes;  // texts of the boxes shown over the dialog
    QTemporaryDir dir;
    bool dialogWasAnimated = false;
    bool dialogStayedOpen = false;
};

TEST_F(SaveTest, WritesTheAnimationAndRestoresTheStillPreview)
{
    const QString path = dir.filePath("sign.gif");
    BuildCounter builds(*form);
    AnswerDialog(path);
    form->SaveButton->click();

    EXPECT_TRUE(dialogWasAnimated);
    EXPECT_FALSE(form->AnimateCheckBox->isChecked());
    // The save checks Animate to build what it writes and unchecks it afterwards; each change is
    // one build.
    EXPECT_EQ(builds.Count(), 2);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Marquell 0.19 - ") + path);
    EXPECT_EQ(form->Image->Picture()->FrameCount(), 1);

    const Decoded decoded = DecodeFile(path);
    EXPECT_GT(decoded.frames, 1);
    EXPECT_TRUE(decoded.loopsForever);
    ASSERT_EQ(int(decoded.delays.size()), decoded.frames);
    for (int delay : decoded.delays)
        EXPECT_EQ(delay, 5);  // Rotate, step 1, the default delay
}

TEST_F(SaveTest, TheSignColorIsTheLitEntryOfTheTableAndChangesNoOtherByte)
{
    const QString white = dir.filePath("white.gif");
    AnswerDialog(white);
    form->SaveButton->click();
    ChoosePreviewItem(*form, {QStringLiteral("Sign colour"), QStringLiteral("Amber")});
    const QString amber = dir.filePath("amber.gif");
    // Forgets the first dialog, so the one for the amber file counts as new and gets its name
    // typed.
    answered.clear();
    AnswerDialog(amber);
    form->SaveButton->click();

    QFile whiteFile(white), amberFile(amber);
    ASSERT_TRUE(whiteFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(amberFile.open(QIODevice::ReadOnly));
    QByteArray expected = whiteFile.readAll();
    // A GIF begins with a 6-byte signature and a 7-byte screen descriptor, so the table starts at
    // byte 13. Two entries of 3 bytes end at 19, which must be present before they are compared.
    ASSERT_GT(expected.size(), 19);
    ASSERT_EQ(expected.mid(13, 6), QByteArray::fromHex("000000FFFFFF"));
    // Entry 0, black, takes bytes 13 to 15 and entry 1, the lit colour, bytes 16 to 18. Only these
    // three are changed in the white file, and the result must equal the whole amber file.
    expected.replace(16, 3, QByteArray::fromHex("FFBF00"));
    EXPECT_EQ(amberFile.readAll().toHex(' '), expected.toHex(' '));
    EXPECT_EQ(DecodeFile(amber).globalTable, (QList<QRgb>{qRgb(0, 0, 0), qRgb(0xFF, 0xBF, 0)}));
}

TEST_F(SaveTest, CancelWritesNothingButStillBuildsTwice)
{
    BuildCounter builds(*form);
    AnswerDialog(QString());
    form->SaveButton->click();
    // Animate is switched on before the dialog opens and off after it, so a cancelled save costs
    // the same two builds as a finished one.
    EXPECT_EQ(builds.Count(), 2);
    EXPECT_FALSE(form->AnimateCheckBox->isChecked());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Marquell 0.19 - "));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SaveTest, WithAnimateOnNothingIsRebuilt)
{
    form->AnimateCheckBox->setChecked(true);
    // Counting starts after Animate is checked, so that build is left out and the expected 0
    // concerns the save alone.
    BuildCounter builds(*form);
    AnswerDialog(dir.filePath("sign.gif"));
    form->SaveButton->click();
    EXPECT_EQ(builds.Count(), 0);
    EXPECT_TRUE(form->AnimateCheckBox->isChecked());
}

TEST_F(SaveTest, FailedWriteRaisesRestoresAnimateAndKeepsTheTitle)
{
    AnswerDialog(dir.filePath("sign.gif"));
    {
        // The disk takes no more than a few bytes, as a full one would.
        FileSizeLimit limit(16);
        // The 16 bytes are fewer than the 19 that the header and a two-colour table take, so no
        // complete file can fit. The limit ends with this block, before the checks below.
        EXPECT_THROW(form->SaveButton->click(), gif::WriteError);
    }
    EXPECT_FALSE(form->AnimateCheckBox->isChecked());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Marquell 0.19 - "));
    // Hidden files are listed too, because a temporary file may have a name that starts with a
    // dot.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no stray temporary file";
}

// Notes the status bar's text at each of its paints.
class PaintedTexts : public QObject {
public:
    // The filter sees an event before the bar does, so the text noted is the one about to be
    // painted. The bar is held by reference and must outlive this object.
    explicit PaintedTexts(StatusBar& bar) : bar_(bar) { bar.installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            texts.append(bar_.Text());
        // False passes the event on, so the bar still paints itself; true would swallow it.
        return false;
    }

private:
    StatusBar& bar_;
};

TEST_F(SaveTest, ProgressIsPaintedInTheStatusBarThenTheEarlierTextAndNoListenerRemain)
{
    struct Case {
        const char* what;
        std::optional<rlim_t> diskTakes;  // bytes, as a full disk would
    };
    const Case cases[] = {{"saved", std::nullopt}, {"failed", 16}};
    // Frames that differ, enough of them for the save to take a while.
    form->addMessage = [](gif::TGIFImage& image, int) {
        for (int i = 0; i < 1500; ++i) {
            AppendFrames(image, 1, surface::Black);
            AppendFrames(image, 1, surface::White);
        }
    };
    form->AnimateCheckBox->setChecked(true);  // the preview's picture is the one saved
    const QRegularExpression progressText(QStringLiteral("^Saving\\.\\.\\. (\\d+)%$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answered.clear();
        AnswerDialog(dir.filePath(QStringLiteral("%1.gif").arg(c.what)));
        // Read before the listener is connected. It is the text to be restored when the save's
        // first message is also the first one noted.
        const QString atStart = form->StatusBar->Text();
        QStringList given;
        const QMetaObject::Connection noting = QObject::connect(
            form->StatusBar, &QStatusBar::messageChanged, [&](const QString& text) { given.append(text); });
        PaintedTexts painted(*form->StatusBar);
        QElapsedTimer clock;
        clock.start();
        if (c.diskTakes) {
            FileSizeLimit limit(*c.diskTakes);
            EXPECT_THROW(form->SaveButton->click(), gif::WriteError);
        } else {
            form->SaveButton->click();
        }
        const qint64 elapsedMs = clock.elapsed();
        const QString after = form->StatusBar->Text();
        // The listener writes to this round's list, so it has to go before the list does; the
        // status bar outlives both. The text after the save is read before any more events run, so
        // no new frame counter can replace it.
        QObject::disconnect(noting);

        const auto first = std::find_if(given.cbegin(), given.cend(),
                                         [&](const QString& text) { return progressText.match(text).hasMatch(); });
        ASSERT_NE(first, given.cend()) << given.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(*first, QStringLiteral("Saving... 0%"));
        // The text to be restored is the one just before the first progress text. If the animation
        // showed "5 of 3000" and then "Saving... 0%" came, it is "5 of 3000"; with nothing before
        // it, the text from the start counts.
        const QString earlier = first == given.cbegin() ? atStart : *(first - 1);
        // A repaint paints whatever else of the window waits for one: the preview's frame
        // counter may come in between.
        QStringList progress;
        int percent = 0;
        for (auto text = first; text != given.cend(); ++text) {
            const QRegularExpressionMatch match = progressText.match(*text);
            if (!match.hasMatch())
                continue;
            const int now = match.captured(1).toInt();
            // Progress may repeat a value but not go back, and it stays within 100. Other texts
            // were skipped above and do not take part.
            EXPECT_GE(now, percent) << text->toStdString();
            EXPECT_LE(now, 100);
            percent = now;
            progress.append(*text);
        }
        // No events are served during the save: only a direct repaint puts the text on the screen.
        EXPECT_TRUE(std::any_of(painted.texts.cbegin(), painted.texts.cend(),
                                [&](const QString& text) { return progressText.match(text).hasMatch(); }))
            << painted.texts.join(QLatin1Char('|')).toStdString();
        // One update per 50 ms gives 20 a second, and 2 more are allowed for the first and the
        // last: 1000 ms permit 22. The clock also covers the time in the dialog, which only makes
        // the bound wider.
        EXPECT_LE(progress.size(), 2 + elapsedMs / 50) << "at most 20 updates a second, over " << elapsedMs << " ms";
        EXPECT_EQ(after.toStdString(), earlier.toStdString());
        ASSERT_NE(form->Image->Picture(), nullptr);
        EXPECT_FALSE(form->Image->Picture()->OnProgress) << "the listener stays with the picture";
    }
}

TEST_F(SaveTest, DialogRefusesANameItCannotCreateAndStaysOpen)
{
    struct Case {
        QString path, because;
    };
    // The long name has 252 letters and 4 for ".gif", 256 in all, one more than the 255 a file
    // name may have on Linux. The other path fails because its folder is absent.
    const Case cases[] = {
        {dir.filePath("no such folder/sign.gif"), "does not exist"},
        {dir.filePath(QString(252, QLatin1Char('n')) + ".gif"), "too long"},
    };
    for (const Case& c : cases) {
        // The results of the round before are cleared, so the single box and the open dialog must
        // come from this name.
        boxes.clear();
        answered.clear();
        dialogStayedOpen = false;
        AnswerDialog(c.path);
        form->SaveButton->click();
        EXPECT_TRUE(dialogStayedOpen) << c.because.toStdString();
        ASSERT_EQ(boxes.size(), 1) << c.because.toStdString();
        EXPECT_TRUE(boxes.constFirst().contains(c.because)) << boxes.constFirst().toStdString();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Marquell 0.19 - "));
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SaveTest, TheLongestNameTheFilesystemTakesSaves)
{
    // 251 letters and the 4 of ".gif" make exactly 255, the longest name allowed. Any name made
    // longer than this one during the save would be refused by the filesystem.
    const QString path = dir.filePath(QString(251, QLatin1Char('n')) + ".gif");
    EXPECT_EQ(SaveRaising(path), QString());
    EXPECT_GT(DecodeFile(path).frames, 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Marquell 0.19 - ") + path);
}

TEST_F(SaveTest, ReadOnlyTargetIsRefusedByNameAndKept)
{
    // Permission bits do not hold back root, so the refusal can only be seen as an ordinary user.
    // The folder is handed over before the switch, because that user must be able to create files
    // in it.
    Unprivileged::Own(dir.path());
    const QString path = dir.filePath("sign.gif");
    Unprivileged user;
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // Renaming a new file over this one needs write permission on the folder alone, so the file's
    // own mode has to be respected by the save itself.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QString error = SaveRaising(path);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(std::strerror(EACCES)))) << error.toStdString();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sign.gif"});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Marquell 0.19 - "));
}

TEST_F(SaveTest, APipeIsRefusedAndStaysAPipe)
{
    const QString path = dir.filePath("pipe.gif");
    // Opening a pipe for writing normally waits until someone reads it, so a save that simply
    // opened the path could hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    const QString error = SaveRaising(path);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("not a regular file"))) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Pipes are listed only with the System flag. With all kinds and hidden names included, the
    // list also shows that no other file was left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"pipe.gif"});
}

TEST_F(SaveTest, AChainOfLinksUpdatesTheRealFileAndKeepsBothLinks)
{
    const QString real = dir.filePath("real.gif");
    {
        QFile old(real);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    ASSERT_TRUE(QFile::link(real, dir.filePath("link.gif")));
    // chain.gif points to link.gif, which points to real.gif, so the save has to follow more than
    // one step to find the file it must write.
    ASSERT_TRUE(QFile::link(dir.filePath("link.gif"), dir.filePath("chain.gif")));
    EXPECT_EQ(SaveRaising(dir.filePath("chain.gif")), QString());
    // A rename onto the given path would put a regular file where the link was. Both links must
    // still be links, and the animation must have arrived in the real file.
    EXPECT_TRUE(QFileInfo(dir.filePath("chain.gif")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath("link.gif")).isSymLink());
    EXPECT_GT(DecodeFile(real).frames, 1);
}

TEST_F(SaveTest, FullDiskNamesTheFileAndTheReasonAndKeepsTheOldFile)
{
    SmallFilesystem disk(64);
    // Where the small filesystem cannot be set up, the test is skipped with the reason instead of
    // failing.
    if (!disk.Failure().isEmpty())
        GTEST_SKIP() << disk.Failure().toStdString();
    const QString path = disk.FilePath("sign.gif");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // The disk is filled only after the old file has been written, so that file has its space and
    // the new one finds none.
    ASSERT_TRUE(disk.FillUp("filler"));
    const QString error = SaveRaising(path);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(std::strerror(ENOSPC)))) << error.toStdString();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old contents"));
    // SaveRaising has already caught the error, so this shows that Animate is restored when a save
    // ends in an exception.
    EXPECT_FALSE(form->AnimateCheckBox->isChecked());
}

} // namespace
} // namespace app::testing
