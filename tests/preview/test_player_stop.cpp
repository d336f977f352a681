#include "preview/GIFImageDraw.h"
#include "preview/GIFPainter.h"
#include "support_player.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void play(gif::TGIFImage& image, std::shared_ptr<preview::PlayerClock> clock)
{
    QImage canvas = Canvas(image.ScreenWidth(), image.ScreenHeight());
    QPainter painter(&canvas);
    preview::Draw(image, painter, canvas.rect(), std::move(clock));
}

bool ended(gif::TGIFImage& image)
{
    return image.PainterCount() == 0 && image.DrawPainter() == nullptr;
}

TEST(PlayerStop, ReplacingThePictureDuringALongDelayWakesTheOldPlayerAtOnce)
{
    // Frames of 12 s each, on the machine's clock.
    auto shown = MakeLoop(3, 1000);
    std::vector<int> oldFrames;
    shown->OnFramePaint = [&](const gif::PaintEvent& event) { oldFrames.push_back(event.frame); };
    const auto clock = std::make_shared<RecordingClock>();
    play(*shown, clock);
    ASSERT_TRUE(PumpUntil([&] { return clock->WaitsStarted() == 1; }));

    // As the window does at a rebuild: the new copy first, then the old one goes.
    auto next = MakeLoop(3, 1000);
    std::vector<int> newFrames;
    next->OnFramePaint = [&](const gif::PaintEvent& event) { newFrames.push_back(event.frame); };
    shown.reset();
    EXPECT_EQ(clock->WaitOutcomes(), std::vector<bool>{true});
    EXPECT_EQ(oldFrames, std::vector<int>{0});

    shown = std::move(next);
    play(*shown, clock);
    EXPECT_EQ(newFrames, std::vector<int>{0});
    EXPECT_EQ(oldFrames, std::vector<int>{0});
}

TEST(PlayerStop, NothingOfThePlaybackRunsAfterTheStopEvenWhatWasAlreadyHandedOver)
{
    // The UI thread serves a different number of hand-overs each time before it destroys the
    // image, so the stop meets the player in every phase: waiting, building, blocked in a
    // notification or a frame drawing that is queued but not yet run.
    for (int served = 0; served < 24; ++served) {
        SCOPED_TRACE(served);
        auto image = MakeLoop(3, 5);
        Recorder recorder(*image);
        play(*image, std::make_shared<FakeClock>());
        ASSERT_TRUE(PumpUntil([&] { return recorder.Events().size() >= size_t(served); }));
        const std::vector<std::string> before = recorder.Events();
        image->StopPainters();
        EXPECT_EQ(recorder.Events(), before);
        EXPECT_TRUE(ended(*image));
        image.reset();
    }
}

TEST(PlayerStop, AStopEndsAWaitWithoutLimitAtSpeedZero)
{
    auto image = MakeLoop(3, 5);
    image->SpeedPercent = 0;
    const auto clock = std::make_shared<FakeClock>();
    play(*image, clock);
    ASSERT_TRUE(PumpUntil([&] { return !clock->Waits().empty(); }));
    image.reset();  // would hang for ever if the stop did not wake the player
    EXPECT_EQ(clock->Waits(), std::vector<std::optional<int>>{std::nullopt});
}

TEST(PlayerStop, AnErrorEndsThePlayerAndKeepsTheLastFrameDrawn)
{
    auto image = MakeLoop(4, 5);
    Recorder recorder(*image);
    std::vector<QString> warnings;
    image->OnWarning = [&](const QString& text) { warnings.push_back(text); };
    const auto recordFrame = image->OnFramePaint;
    image->OnFramePaint = [&, recordFrame](const gif::PaintEvent& event) {
        recordFrame(event);
        if (event.frame == 2)
            throw std::runtime_error("notification failed");
    };
    play(*image, std::make_shared<FakeClock>());
    ASSERT_TRUE(PumpUntil([&] { return ended(*image); }));

    EXPECT_EQ(recorder.FramePaints(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(recorder.Count("drawn 2"), 0);
    EXPECT_EQ(recorder.Count("end -1"), 0);
    EXPECT_EQ(image->CachedBitmap()->Pixel(0, 0), LoopColor(1));
    EXPECT_EQ(warnings, std::vector<QString>{"notification failed"});
}

TEST(PlayerStop, ANewDrawAfterTheCachedPictureWentStartsAFreshPlayer)
{
    auto image = MakeLoop(3, 5);
    Recorder recorder(*image);
    const auto clock = std::make_shared<FakeClock>();
    play(*image, clock);
    ASSERT_TRUE(PumpUntil([&] { return recorder.FramePaints().size() >= 4; }));
    const size_t framesBefore = recorder.FramePaints().size();

    image->DropCachedBitmap();
    play(*image, clock);  // stops the draw painter, then starts another from frame 0
    EXPECT_EQ(recorder.Count("start"), 2);
    EXPECT_EQ(recorder.FramePaints().at(framesBefore), 0);
    ASSERT_TRUE(PumpUntil([&] { return recorder.FramePaints().size() >= framesBefore + 3; }));
    EXPECT_EQ(image->PainterCount(), 1);
    EXPECT_NE(image->DrawPainter(), nullptr);
}

} // namespace
