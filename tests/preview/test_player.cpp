/*
 * Plays small animated images against a fake clock and checks what the player announces, how long
 * it waits, which frames it shows and what the cached picture holds. A typical test builds an
 * image, attaches its handlers, starts playback by drawing once, and then pumps until enough has
 * happened. Handlers and speed have to be set before that draw, because a running player keeps the
 * ones it started with. An endless animation may run on past the awaited point, so recorded lists
 * are cut to the expected length before they are compared.
 */
#include "preview/GIFImageDraw.h"
#include "preview/GIFPainter.h"
#include "support_player.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace {

// Starts playing the image on a small canvas.
void play(gif::TGIFImage& image, std::shared_ptr<preview::PlayerClock> clock)
{
    // The canvas and its painter are gone when this returns while playback goes on, so the tests
    // look at the image's cached picture instead.
    QImage canvas = Canvas(image.ScreenWidth() * 2, image.ScreenHeight() * 2);
    QPainter painter(&canvas);
    preview::Draw(image, painter, canvas.rect(), std::move(clock));
}

// A run is over only when no painter is left and the image has also let go of its draw painter.
bool ended(gif::TGIFImage& image)
{
    return image.PainterCount() == 0 && image.DrawPainter() == nullptr;
}

// Builds the frame numbers a run should show: the first pass starts at 0, later ones at restart.
// passes(3, 1, 3) gives 0 1 2 1 2 1 2.
std::vector<int> passes(int frameCount, int restart, int count)
{
    std::vector<int> frames;
    for (int pass = 0; pass < count; ++pass)
        for (int i = pass == 0 ? 0 : restart; i < frameCount; ++i)
            frames.push_back(i);
    return frames;
}

TEST(Player, EachFrameIsAnnouncedOnTheUiThreadBeforeItIsDrawnAndTheAnimationLoops)
{
    auto image = MakeLoop(3, 5);
    Recorder recorder(*image);
    play(*image, std::make_shared<FakeClock>());
    ASSERT_TRUE(PumpUntil([&] { return recorder.Count("frame 1") >= 3; }));

    std::vector<std::string> expected{"start"};
    for (int pass = 0; pass < 3; ++pass) {
        if (pass > 0)
            expected.push_back("loop");
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            expected.insert(expected.end(), {"frame " + n, "drawn " + n, "after " + n});
        }
    }
    // The list holds 1 start, 2 loops and 27 frame entries, 30 in all; dropping what follows the
    // third "frame 1" leaves 25.
    expected.resize(expected.size() - 5);  // up to the third "frame 1", where the pump stopped
    std::vector<std::string> events = recorder.Events();
    // Checked before the cut, because resize would pad a list that is too short with empty
    // strings.
    ASSERT_GE(events.size(), expected.size());
    events.resize(expected.size());
    EXPECT_EQ(events, expected);
    EXPECT_EQ(recorder.OffUiThread(), 0);
}

TEST(Player, EveryNotificationNamesTheImagesCachedPicture)
{
    auto image = MakeLoop(3, 5);
    int calls = 0;
    int elsewhere = 0;
    const gif::PaintNotification check = [&](const gif::PaintEvent& event) {
        ++calls;
        // Compares addresses, so even an identical copy of the picture counts as elsewhere.
        elsewhere += &event.picture == image->CachedBitmap() ? 0 : 1;
    };
    image->OnStartPaint = image->OnFramePaint = image->OnAfterPaint = image->OnLoop = check;
    play(*image, std::make_shared<FakeClock>());
    // The first pass makes 7 calls: the start and two for each of three frames. The eighth is the
    // loop, so 12 calls reach all four slots.
    ASSERT_TRUE(PumpUntil([&] { return calls >= 12; }));
    EXPECT_EQ(elsewhere, 0);
}

TEST(Player, EachImagePriorityHasItsOwnThreadPriority)
{
    const std::pair<gif::ThreadPriority, QThread::Priority> cases[] = {
        {gif::ThreadPriority::Idle, QThread::IdlePriority},
        {gif::ThreadPriority::Lowest, QThread::LowestPriority},
        {gif::ThreadPriority::Low, QThread::LowPriority},
        {gif::ThreadPriority::Normal, QThread::NormalPriority},
        {gif::ThreadPriority::High, QThread::HighPriority},
        {gif::ThreadPriority::Highest, QThread::HighestPriority},
        {gif::ThreadPriority::TimeCritical, QThread::TimeCriticalPriority},
    };
    for (const auto& [priority, expected] : cases)
        EXPECT_EQ(preview::ToQThreadPriority(priority), expected) << int(priority);
    // A value outside the enumeration must be refused, not mapped to some default priority.
    EXPECT_THROW(preview::ToQThreadPriority(gif::ThreadPriority(99)), std::invalid_argument);
}

struct WaitCase {
    const char* name;
    int overrun;  // ms each cycle spends outside its wait, in OnFramePaint
    // The waits in milliseconds, in order; an empty optional would stand for a wait without limit.
    std::vector<std::optional<int>> expected;
};

TEST(Player, WaitsTwelveMillisecondsPerUnitOfThePreviousFramesDelayLessHalfTheOverrun)
{
    // Delays 0, 1, 2, 5, 100 and a frame without control extension.
    const std::vector<FrameSpec> frames{
        {LoopColor(0), 0}, {LoopColor(1), 1}, {LoopColor(2), 2}, {LoopColor(3), 5}, {LoopColor(4), 100}, {LoopColor(5)},
    };
    // Each wait comes from the frame before it. Delays 1 and 2 both give 36 ms, as 3 units would,
    // and a delay of 0 or no control extension gives 120. Half the overrun is rounded down: 7 ms
    // takes off 3, so 120 becomes 117. The last two waits belong to the second pass.
    const WaitCase cases[] = {
        {"no overrun", 0, {120, 36, 36, 60, 1200, 120, 120, 36}},
        {"10 ms overrun", 10, {115, 31, 31, 55, 1195, 115, 115, 31}},
        {"7 ms overrun", 7, {117, 33, 33, 57, 1197, 117, 117, 33}},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = MakeAnimation(4, 2, frames, 0);
        // Without overrun the first five waits add up to 1452 ms and the sixth brings them to
        // 1572, past the wrap. Elapsed time must therefore come out right across it.
        const auto clock = std::make_shared<FakeClock>(UINT32_MAX - 1500);  // wraps during the run
        std::vector<size_t> waitsBeforeFrame;
        image->OnFramePaint = [&](const gif::PaintEvent&) {
            if (waitsBeforeFrame.size() < 6)
                waitsBeforeFrame.push_back(clock->Waits().size());
            // Moves the clock on as if the handler had taken that long, so the overrun is exact
            // and nothing really sleeps.
            clock->Advance(uint32_t(c.overrun));
        };
        play(*image, clock);
        ASSERT_TRUE(PumpUntil([&] { return clock->Waits().size() >= c.expected.size(); }));
        auto waits = clock->Waits();
        waits.resize(c.expected.size());
        EXPECT_EQ(waits, c.expected);
        // The first frame of the run is drawn without a wait, each later one after one.
        EXPECT_EQ(waitsBeforeFrame, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    }
}

TEST(Player, SpeedScalesTheWaitsAndSettingsAreTakenAtTheStart)
{
    auto image = MakeLoop(3, 5);
    image->SpeedPercent = 50;
    Recorder recorder(*image);
    const auto clock = std::make_shared<FakeClock>();
    play(*image, clock);
    // Too late for the running player: delay 5 is 60 ms at full speed, and the waits must stay at
    // the 120 ms of half speed. The slot replaced below must likewise stay silent while the
    // recorder goes on receiving frames.
    image->SpeedPercent = 100;
    int lateSlot = 0;
    image->OnFramePaint = [&](const gif::PaintEvent&) { ++lateSlot; };
    ASSERT_TRUE(PumpUntil([&] { return clock->Waits().size() >= 4; }));
    auto waits = clock->Waits();
    waits.resize(4);
    EXPECT_EQ(waits, (std::vector<std::optional<int>>{120, 120, 120, 120}));
    EXPECT_EQ(lateSlot, 0);
    EXPECT_GE(recorder.FramePaints().size(), 4u);
}

struct PassCase {
    const char* name;
    std::optional<int> loopCount;  // none: no looping extension
    // The frame at which every pass after the first begins.
    int loopFrame;
    std::vector<int> frames;       // OnFramePaint, the whole run
};

TEST(Player, TheLoopCountGivesThePassesAndTheLastFrameStays)
{
    const PassCase cases[] = {
        {"no looping extension", std::nullopt, 0, passes(3, 0, 1)},
        {"LoopCount 1", 1, 0, passes(3, 0, 1)},
        {"LoopCount 2", 2, 0, passes(3, 0, 2)},
        {"LoopCount 3", 3, 0, passes(3, 0, 3)},
        {"LoopCount 3 on frame 1", 3, 1, passes(3, 1, 3)},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = MakeAnimation(4, 2, {{LoopColor(0), 3}, {LoopColor(1), 3}, {LoopColor(2), 3}}, c.loopCount,
                                   c.loopFrame);
        Recorder recorder(*image);
        play(*image, std::make_shared<FakeClock>());
        ASSERT_TRUE(PumpUntil([&] { return ended(*image); }));
        EXPECT_EQ(recorder.FramePaints(), c.frames);
        // The count covers all passes, the first included, so a count of 3 announces two loops;
        // without the extension there is one pass and no loop.
        const int passCount = c.loopCount.value_or(1);
        EXPECT_EQ(recorder.Count("loop"), passCount - 1);
        EXPECT_EQ(recorder.Count("end -1"), 1);
        EXPECT_EQ(recorder.Events().back(), "end -1");
        EXPECT_EQ(image->CachedBitmap()->Pixel(0, 0), LoopColor(2));
    }
}

TEST(Player, AnEmptyFrameEndsEveryPassThere)
{
    // Frame 2 is the empty one. Frame 3 after it must never be shown, in an endless run or a
    // counted one.
    const std::vector<FrameSpec> frames{
        {LoopColor(0), 3}, {LoopColor(1), 3}, {{}, 3, 0, {}, {}, true}, {LoopColor(3), 3}};
    {
        auto image = MakeAnimation(4, 2, frames, 0);
        Recorder recorder(*image);
        play(*image, std::make_shared<FakeClock>());
        ASSERT_TRUE(PumpUntil([&] { return recorder.FramePaints().size() >= 9; }));
        auto paints = recorder.FramePaints();
        paints.resize(9);
        EXPECT_EQ(paints, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
    }
    {
        auto image = MakeAnimation(4, 2, frames, 2);
        Recorder recorder(*image);
        play(*image, std::make_shared<FakeClock>());
        ASSERT_TRUE(PumpUntil([&] { return ended(*image); }));
        EXPECT_EQ(recorder.FramePaints(), (std::vector<int>{0, 1, 0, 1}));
        // The last frame shown before the empty one stays in the picture.
        EXPECT_EQ(image->CachedBitmap()->Pixel(0, 0), LoopColor(1));
    }
}

TEST(Player, OnlyTheFramePicturesAroundTheActiveFrameStayBuilt)
{
    constexpr int frameCount = 12;
    auto image = MakeLoop(frameCount, 3);
    // Plain counters are enough, as the notifications arrive on the UI thread, which also
    // evaluates the pump's condition.
    int framesPlayed = 0;
    int mostPictures = 0;
    image->OnAfterPaint = [&](const gif::PaintEvent&) {
        ++framesPlayed;
        int pictures = 0;
        for (int i = 0; i < frameCount; ++i)
            pictures += image->FrameAt(i).HasBitmap() ? 1 : 0;
        // Keeps the peak over some 166 passes, so a picture that piles up only for a while is
        // noticed too.
        mostPictures = std::max(mostPictures, pictures);
    };
    play(*image, std::make_shared<FakeClock>());
    ASSERT_TRUE(PumpUntil([&] { return framesPlayed >= 2000; }, std::chrono::seconds(120)));
    // The frame before the active one is dropped after the active one is drawn; the last
    // frame's picture, which has no successor in its pass, stays built.
    EXPECT_LE(mostPictures, 3);
}

// The picture's row as letters: each frame of the disposal test has its own colour.
std::string pictureRow(gif::TGIFImage& image)
{
    // These colours repeat those of the frames in the disposal test; a frame added there needs an
    // entry here, or its pixels read as '?'.
    static const std::pair<surface::Color, char> names[] = {
        {{10, 20, 30}, 'C'}, {{0, 0, 51}, 'A'}, {{0, 0, 102}, 'B'}, {{0, 0, 153}, 'D'}, {{0, 0, 204}, 'E'},
        {{0, 51, 0}, 'F'},   {{0, 102, 0}, 'G'}, {{0, 153, 0}, 'H'}, {{0, 204, 0}, 'I'},  {{51, 0, 0}, 'J'},
    };
    std::string letters;
    const surface::Bitmap& picture = *image.CachedBitmap();
    for (int x = 0; x < picture.Width(); ++x) {
        char letter = '?';
        for (const auto& [color, name] : names)
            if (picture.Pixel(x, 0) == color)
                letter = name;
        letters += letter;
    }
    return letters;
}

TEST(Player, FramesAreDrawnByTheirDisposal)
{
    // One pixel in column x; the right and bottom edges are exclusive.
    auto at = [](int x) { return surface::Rect{x, 0, x + 1, 1}; };
    // The canvas under the image (C) is the background. Frame 0 covers all but its transparent
    // column 0; the others are single pixels.
    const std::vector<FrameSpec> frames{
        {{0, 0, 51}, 3, 1, {}, 0},     // A
        {{0, 0, 102}, 3, 2, at(1)},    // B, then restore to background
        {{0, 0, 153}, 3, 1, at(3)},    // D
        {{0, 0, 204}, 3, 3, at(0)},    // E, then restore to previous (after "keep")
        {{0, 51, 0}, 3, 1, at(2)},     // F
        {{0, 102, 0}, 3, 2, at(1)},    // G, then restore to background
        {{0, 153, 0}, 3, 3, at(3)},    // H, restore to previous after restore to background
        {{0, 204, 0}, 3, 4, at(0)},    // I: disposal 4 draws nothing
        {{51, 0, 0}, 3, 1, at(0)},     // J
    };
    auto image = MakeAnimation(4, 1, frames, 0);
    std::vector<std::string> rows;
    image->OnAfterPaint = [&](const gif::PaintEvent&) { rows.push_back(pictureRow(*image)); };
    QImage canvas = Canvas(8, 2);
    {
        QPainter painter(&canvas);
        preview::Draw(*image, painter, canvas.rect(), std::make_shared<FakeClock>());
    }
    ASSERT_TRUE(PumpUntil([&] { return rows.size() >= 11; }));
    rows.resize(11);
    EXPECT_EQ(rows, (std::vector<std::string>{"CAAA", "CBAA", "CCAD", "ECAD", "CCFD", "CGFD", "CCFH", "CCFH", "JCFD",
                                              // the next pass restores frame 0's area first
                                              "CAAA", "CBAA"}));
}

} // namespace
