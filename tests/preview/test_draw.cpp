/*
 * Checks what preview::Draw leaves on a canvas and whether it creates a player for the image. Most
 * tests build an image with MakeAnimation or MakeLoop, draw it through drawn() with a FakeClock,
 * then compare pixels, the painter count and the Recorder's events. Tests that follow playback
 * pump the hand-overs between draws, since the player's frames reach the image on the UI thread.
 * The cases about refused threads run either with a start function that fails or in a forked child
 * whose process limit is zero.
 */
#include "preview/GIFImageDraw.h"
#include "preview/GIFPainter.h"
#include "support_player.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const surface::Color A{204, 0, 51};
const surface::Color Marker{1, 2, 3};  // index 1 of every MakeAnimation frame
const surface::Color Under{10, 20, 30};  // the canvas

// Draws the image into rect of a fresh canvas.
QImage drawn(gif::TGIFImage& image, QSize canvas, QRect rect,
             std::shared_ptr<preview::PlayerClock> clock = std::make_shared<FakeClock>())
{
    QImage out = Canvas(canvas.width(), canvas.height());
    QPainter painter(&out);
    preview::Draw(image, painter, rect, std::move(clock));
    return out;
}

bool noPlayer(gif::TGIFImage& image)
{
    // Both are checked, because an image could still count a painter after its draw painter was
    // cleared, or the other way round.
    return image.PainterCount() == 0 && image.DrawPainter() == nullptr;
}

// Columns of row y, as colours.
std::vector<surface::Color> row(const QImage& image, int y)
{
    std::vector<surface::Color> colors;
    for (int x = 0; x < image.width(); ++x)
        colors.push_back(PixelAt(image, x, y));
    return colors;
}

TEST(Draw, AStillImageIsDrawnAtOnceInSharpBlocksWithoutAPlayer)
{
    // Two pixels: A, then the marker colour. Stretched four times across, twice down, at (2, 1).
    auto image = MakeAnimation(2, 1, {{A, std::nullopt, 0, {}, 1}}, std::nullopt);
    Recorder recorder(*image);
    const QImage out = drawn(*image, QSize(12, 4), QRect(2, 1, 8, 2));

    const std::vector<surface::Color> outside(12, Under);
    std::vector<surface::Color> inside(12, Under);
    // The target starts at x = 2 and is 8 wide for 2 pixels, so each pixel covers 4 columns: A
    // fills 2 to 5 and the marker 6 to 9, with no blended column between them.
    std::fill(inside.begin() + 2, inside.begin() + 6, A);
    std::fill(inside.begin() + 6, inside.begin() + 10, Marker);
    EXPECT_EQ(row(out, 0), outside);
    EXPECT_EQ(row(out, 1), inside);
    EXPECT_EQ(row(out, 2), inside);
    EXPECT_EQ(row(out, 3), outside);
    EXPECT_TRUE(noPlayer(*image));
    EXPECT_TRUE(recorder.Events().empty());
}

TEST(Draw, WithoutAnimateAStillFrameIsShownFixedFrameFirst)
{
    struct Case {
        int fixedFrame;
        int shown;
    };
    // An index that names no frame falls back to frame 0: with three frames that holds for -1, 3
    // and 7, while 0 and 2 are shown as asked.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{2, 2}, Case{3, 0}, Case{7, 0}}) {
        auto image = MakeLoop(3, 5);
        image->PaintFlags &= ~gif::GIFPaint::Animate;
        image->FixedFrame = c.fixedFrame;
        Recorder recorder(*image);
        const QImage out = drawn(*image, QSize(8, 4), QRect(0, 0, 8, 4));
        EXPECT_EQ(PixelAt(out, 7, 3), LoopColor(c.shown)) << "FixedFrame " << c.fixedFrame;
        EXPECT_TRUE(noPlayer(*image));
        EXPECT_EQ(recorder.FramePaints(), std::vector<int>{});
    }
}

TEST(Draw, AStillTransparentFrameLetsTheCanvasThroughOnlyWithTransparentDrawing)
{
    for (const bool transparentDrawing : {true, false}) {
        auto image = MakeAnimation(2, 1, {{A, 3, 0, {}, 0}}, std::nullopt);
        if (!transparentDrawing)
            image->PaintFlags &= ~gif::GIFPaint::Transparent;
        const QImage out = drawn(*image, QSize(4, 2), QRect(0, 0, 4, 2));
        // The transparent column is x = 0, doubled to columns 0 and 1. With transparent drawing
        // off, those pixels appear in the colour their index has in the map.
        const surface::Color hole = transparentDrawing ? Under : Marker;
        EXPECT_EQ(row(out, 1), (std::vector<surface::Color>{hole, hole, A, A})) << transparentDrawing;
    }
}

TEST(Draw, AnImageWithoutFramesDrawsNothing)
{
    gif::TGIFImage image;
    image.SetScreenWidth(4);
    image.SetScreenHeight(2);
    const QImage out = drawn(image, QSize(4, 2), QRect(0, 0, 4, 2));
    EXPECT_EQ(out, Canvas(4, 2));
    EXPECT_TRUE(noPlayer(image));
    EXPECT_EQ(image.CachedBitmap(), nullptr);
}

TEST(Draw, TheFirstDrawOfAnAnimationShowsItsFirstFrameFromThePlayer)
{
    auto image = MakeLoop(3, 5, 4, 2);
    Recorder recorder(*image);
    const QImage out = drawn(*image, QSize(16, 8), QRect(0, 0, 16, 8));
    EXPECT_EQ(out, Canvas(16, 8, qRgb(LoopColor(0).r, LoopColor(0).g, LoopColor(0).b)));
    // Asserted rather than expected, as the three lookups below would read past the end of a
    // shorter list.
    ASSERT_GE(recorder.Events().size(), 3u);
    EXPECT_EQ(recorder.Events()[0], "start");
    EXPECT_EQ(recorder.Events()[1], "frame 0");
    EXPECT_EQ(recorder.Events()[2], "drawn 0");
    EXPECT_EQ(image->PainterCount(), 1);
    EXPECT_NE(image->DrawPainter(), nullptr);
    ASSERT_NE(image->CachedBitmap(), nullptr);
    EXPECT_EQ(image->CachedBitmap()->Width(), 4);
    EXPECT_EQ(image->CachedBitmap()->Height(), 2);
}

// Runs `body` in a child that can start no thread at all, and gives its exit status; a child
// still running after `limit` is killed and counts as hung (-1). Root is not held to the process
// limit, so the child becomes an unprivileged user first.
int InChildWithoutThreads(const std::function<int()>& body, std::chrono::seconds limit)
{
    const pid_t child = fork();
    if (child < 0)
        return -2;
    if (child == 0) {
        // The group has to go first: once setuid has given up root, the process may no longer
        // change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            _exit(4);
        // _exit skips the exit handlers and static destructors copied from the parent, so the
        // child never goes on into the test runner. Only the status gets back, which is why the
        // bodies return codes instead of using expectations.
        _exit(body());
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs, so the deadline can be checked every 20
    // ms.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // The killed child is still collected, so that it does not stay behind as a zombie.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal gives -3, apart from -1 for a hang and -2 for a failed fork.
    // Statuses 3 and 4 mean that the child could not be set up.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

TEST(Draw, StartThreadTellsAThreadTheSystemRefusedFromOneThatRuns)
{
    std::unique_ptr<QThread> runs(QThread::create([] {}));
    EXPECT_TRUE(preview::StartThread(*runs, QThread::NormalPriority));
    runs->wait();

    // Out of threads: a child that may start none.
    const int status = InChildWithoutThreads(
        [] {
            std::unique_ptr<QThread> refused(QThread::create([] {}));
            return preview::StartThread(*refused, QThread::NormalPriority) ? 1 : 0;
        },
        std::chrono::seconds(30));
    EXPECT_EQ(status, 0) << "1: a thread the system refused counted as started";
}

TEST(Draw, APlayerWhoseThreadCannotStartIsNeverWaitedForAndTheFirstFrameStaysStill)
{
    auto image = MakeLoop(3, 5, 4, 2);
    Recorder recorder(*image);
    int starts = 0;
    // Stands in for the real thread start: it reports a refusal each time and counts the attempts,
    // so the test can tell that the second draw makes none.
    const preview::ThreadStart failing = [&starts](QThread&, QThread::Priority) {
        ++starts;
        return false;
    };
    const QImage firstFrame = Canvas(16, 8, qRgb(LoopColor(0).r, LoopColor(0).g, LoopColor(0).b));
    QImage out = Canvas(16, 8);
    {
        QPainter painter(&out);
        EXPECT_THROW(preview::Draw(*image, painter, QRect(0, 0, 16, 8), std::make_shared<FakeClock>(), failing),
                     preview::PlayerStartError);
    }
    // The error is thrown only after the first frame is on the canvas, so a caller that catches it
    // already has a picture to show.
    EXPECT_EQ(out, firstFrame);
    EXPECT_TRUE(noPlayer(*image));
    EXPECT_EQ(image->CachedBitmap(), nullptr);

    // Later paints show the still picture and try no other thread.
    QImage again = Canvas(16, 8);
    {
        QPainter painter(&again);
        EXPECT_NO_THROW(preview::Draw(*image, painter, QRect(0, 0, 16, 8), std::make_shared<FakeClock>(), failing));
    }
    EXPECT_EQ(again, firstFrame);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(recorder.Events().empty());
    image.reset();  // returns at once: no player is left to wait for
}

TEST(Draw, LargeDrawsNeedNoThreadOfThePainters)
{
    // The largest sign stretched over a large window: the painter's own scaling hands rows this
    // many to threads of its pool and waits for them, which never come where none can start.
    const int status = InChildWithoutThreads(
        [] {
            auto still = MakeLoop(3, 5, 160, 40);
            still->PaintFlags &= ~gif::GIFPaint::Animate;
            const QImage stillOut = drawn(*still, QSize(1920, 480), QRect(0, 0, 1920, 480));
            // The far corner is enough to show that the scaling reached the last row and column:
            // 160 x 40 enlarged 12 times is exactly 1920 x 480.
            if (PixelAt(stillOut, 1919, 479) != LoopColor(0))
                return 10;
            // The player cannot start either: its first frame is drawn still, then reported.
            auto animated = MakeLoop(3, 5, 160, 40);
            QImage animatedOut = Canvas(1920, 480);
            QPainter painter(&animatedOut);
            try {
                preview::Draw(*animated, painter, animatedOut.rect(), std::make_shared<FakeClock>());
                // Getting here means that Draw reported no failure although no thread could be
                // started.
                return 11;
            } catch (const preview::PlayerStartError&) {
            }
            return PixelAt(animatedOut, 1919, 479) == LoopColor(0) ? 0 : 12;
        },
        std::chrono::seconds(30));
    EXPECT_EQ(status, 0) << "-1: hung waiting for a thread; 10-12: wrong pixels or no start error";
}

TEST(Draw, AFirstDrawIntoAnEmptyRectangleStillStartsThePlayer)
{
    auto image = MakeLoop(3, 5, 4, 2);
    Recorder recorder(*image);
    const QImage untouched = drawn(*image, QSize(4, 2), QRect(1, 1, 0, 0));
    EXPECT_EQ(untouched, Canvas(4, 2));
    // Nothing is visible in an empty rectangle, yet frame 0 has been painted into the cached
    // picture, ready for the next draw.
    EXPECT_EQ(recorder.FramePaints(), std::vector<int>{0});
    const QImage shown = drawn(*image, QSize(4, 2), QRect(0, 0, 4, 2));
    // The expected colour is read from the cached picture, so the check does not depend on which
    // frame the player has reached.
    EXPECT_EQ(PixelAt(shown, 3, 1), image->CachedBitmap()->Pixel(0, 0));
    EXPECT_EQ(recorder.Count("start"), 1);
}

TEST(Draw, RepaintsDuringPlaybackOnlyShowTheCachedPicture)
{
    auto image = MakeLoop(3, 5, 4, 2);
    Recorder recorder(*image);
    const auto clock = std::make_shared<FakeClock>();
    drawn(*image, QSize(8, 4), QRect(0, 0, 8, 4), clock);
    // FakeClock ends a timed wait by advancing its time, so five frames pass without real delays.
    // They also take the loop past its end once before the repaints start.
    ASSERT_TRUE(PumpUntil([&] { return recorder.FramePaints().size() >= 5; }));
    const gif::PainterBase* player = image->DrawPainter();

    for (int repaint = 0; repaint < 4; ++repaint) {
        const QImage out = drawn(*image, QSize(8, 4), QRect(0, 0, 8, 4), clock);
        const surface::Color shown = image->CachedBitmap()->Pixel(0, 0);
        EXPECT_EQ(PixelAt(out, 0, 0), shown);
        EXPECT_EQ(PixelAt(out, 7, 3), shown);
        // n is taken when the lambda is created, before pumping, so each round waits for at least
        // one new frame. The repaints are thereby spread over the playback instead of all showing
        // one picture.
        ASSERT_TRUE(PumpUntil([&, n = recorder.FramePaints().size()] { return recorder.FramePaints().size() > n; }));
    }

    EXPECT_EQ(recorder.Count("start"), 1);
    EXPECT_EQ(image->DrawPainter(), player);
    EXPECT_EQ(image->PainterCount(), 1);
    const std::vector<int> paints = recorder.FramePaints();
    // With three frames the order must be 0, 1, 2, 0, 1 and so on. A repaint that restarted or
    // advanced the player would break the sequence.
    for (size_t i = 0; i < paints.size(); ++i)
        EXPECT_EQ(paints[i], int(i % 3)) << "paint " << i;
}

TEST(Draw, ADrawFromWithinTheImagesOwnNotificationDrawsNothing)
{
    auto image = MakeLoop(3, 5, 4, 2);
    QImage nested = Canvas(4, 2);
    int nestedDraws = 0;
    // Runs inside the outer Draw, while the player is painting its first frame. The nested call
    // must return without touching its canvas or creating a second player.
    image->OnFramePaint = [&](const gif::PaintEvent&) {
        QPainter painter(&nested);
        preview::Draw(*image, painter, nested.rect(), std::make_shared<FakeClock>());
        ++nestedDraws;
    };
    drawn(*image, QSize(4, 2), QRect(0, 0, 4, 2));
    EXPECT_EQ(nestedDraws, 1);
    EXPECT_EQ(nested, Canvas(4, 2));
    EXPECT_EQ(image->PainterCount(), 1);
}

TEST(Draw, TheBackgroundUnderTheImageShowsThroughTransparentFrames)
{
    // Frame 0 has a transparent column at x = 1; the canvas under the image is the background.
    auto image = MakeAnimation(2, 1, {{A, 3, 0, {}, 1}, {LoopColor(1), 3}}, 0);
    const QImage out = drawn(*image, QSize(4, 2), QRect(0, 0, 4, 2));
    // Each pixel is doubled, so the transparent column x = 1 lands on columns 2 and 3, where the
    // canvas colour must remain.
    EXPECT_EQ(row(out, 0), (std::vector<surface::Color>{A, A, Under, Under}));
}

} // namespace
