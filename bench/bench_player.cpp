// The player's cost on the user-interface thread per frame, for the largest sign (160 x 40),
// against the shortest frame time (3 units, 36 ms); the preview control's cost per frame in each
// look against a budget of 2 ms; and the memory of a long animation.
#include "app/widgets/PreviewImage.h"
#include "support_bench.h"
#include "gif/GIFImage.h"
#include "preview/GIFImageDraw.h"
#include "preview/GIFPainter.h"
#include "uithread/HandOver.h"

#include <QAction>
#include <QWindow>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int SignWidth = 160;
constexpr int SignHeight = 40;
constexpr double ShortestFrameSeconds = 3 * preview::DelayUnitMs / 1000.0;

// Plays flat out: the machine's clock, but no pause, so every frame is measured back to back.
class NoPauseClock final : public preview::PlayerClock {
public:
    uint32_t Milliseconds() override { return system_->Milliseconds(); }
    bool Wait(preview::WakeUpEvent& event, std::optional<int>) override { return event.Wait(0); }

private:
    std::shared_ptr<preview::PlayerClock> system_ = preview::SystemPlayerClock();
};

// A scrolling text-like pattern, built as the renderer builds frames: converted from bitmaps,
// stamped with delay 3 and looping, colour maps unified.
std::unique_ptr<gif::TGIFImage> makeSign(int frameCount)
{
    auto image = std::make_unique<gif::TGIFImage>();
    image->SetScreenWidth(SignWidth);
    image->SetScreenHeight(SignHeight);
    for (int f = 0; f < frameCount; ++f) {
        surface::Bitmap bitmap(SignWidth, SignHeight);
        bitmap.SetBrushColor(surface::White);
        for (int x = 0; x < SignWidth; x += 6)
            bitmap.FillRect({x - f % 6, 8 + x % 5, x - f % 6 + 3, 30 - x % 7});
        const int index = image->AppendFrame(bitmap);
        gif::TGIFSubImage& frame = image->FrameAt(index);
        if (index == 0)
            frame.AddExtension(std::make_unique<gif::TGIFAppExtNSLoop>(frame));
        auto control = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
        control->SetDelayTime(3);
        frame.AddExtension(std::move(control));
        frame.DropBitmap();
    }
    image->UnifyColorMaps();
    return image;
}

using Clock = std::chrono::steady_clock;

// The preview strip at six times the sign's size.
QImage previewStrip()
{
    return QImage(SignWidth * 6, SignHeight * 6, QImage::Format_RGB32);
}

// Per frame: serving the player's hand-overs (the OnFramePaint counter text, the frame drawing,
// the after-frame call) and the repaint that the picture's change asks for.
void BM_UiThreadPerFrame(benchmark::State& state)
{
    auto image = makeSign(32);
    QImage strip = previewStrip();
    int changes = 0;
    QString status;
    image->OnChange = [&] { ++changes; };
    image->OnFramePaint = [&](const gif::PaintEvent& event) {
        status = QString::asprintf("%d of %d", event.frame, 32);
    };
    image->OnAfterPaint = [](const gif::PaintEvent&) {};
    {
        QPainter painter(&strip);
        preview::Draw(*image, painter, strip.rect(), std::make_shared<NoPauseClock>());
    }
    double total = 0;
    for (auto _ : state) {
        const int next = changes + 1;
        double seconds = bench::BusySecondsUntil(uithread::ServePendingHandOvers, [&] { return changes >= next; });
        const auto start = Clock::now();
        {
            QPainter painter(&strip);
            preview::Draw(*image, painter, strip.rect());
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    benchmark::DoNotOptimize(status);
    state.counters["share_of_36ms"] = total / double(state.iterations()) / ShortestFrameSeconds;
}
BENCHMARK(BM_UiThreadPerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Peer: the repaint alone, which every paint of the control during playback does.
void BM_RepaintOnly(benchmark::State& state)
{
    auto image = makeSign(2);
    QImage strip = previewStrip();
    {
        QPainter painter(&strip);
        preview::Draw(*image, painter, strip.rect(), std::make_shared<NoPauseClock>());
    }
    const auto start = Clock::now();
    for (auto _ : state) {
        QPainter painter(&strip);
        preview::Draw(*image, painter, strip.rect());
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["share_of_36ms"] = total / double(state.iterations()) / ShortestFrameSeconds;
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMicrosecond);

// The preview control's budget per frame on the user-interface thread.
constexpr double FrameBudgetSeconds = 0.002;

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(fraction * double(values.size() - 1) + 0.5)];
}

// The real preview control playing the largest sign at the largest window: a 3840-pixel screen
// at twice the pixels (main sets QT_SCALE_FACTOR 2), so 3840 x 256 device pixels. Per frame:
// serving the player's hand-overs and the control's repaint, which draws the current frame in
// the look. Looks: 0 today's stretched picture (the peer), 1 LEDs, 2 LEDs of even size, 3 even
// blocks; 1 to 3 in amber.
void BM_PreviewControlPerFrame(benchmark::State& state)
{
    const int look = int(state.range(0));
    app::PreviewImage preview;
    preview.resize(1920, 128);
    preview.ShowAsLedsItem->setChecked(look == 1 || look == 2);
    preview.EvenLedSizeItem->setChecked(look >= 2);
    if (look > 0)
        preview.findChild<QAction*>(QStringLiteral("AmberItem"))->trigger();
    preview.show();
    // Repaints reach the screen only once the window system has shown the window.
    const auto shown = Clock::now();
    while (!preview.windowHandle()->isExposed() && Clock::now() - shown < std::chrono::seconds(10))
        QCoreApplication::processEvents();
    if (!preview.windowHandle()->isExposed()) {
        state.SkipWithError("the preview window is never shown");
        return;
    }

    auto image = makeSign(32);
    image->OnFramePaint = [](const gif::PaintEvent&) {};
    QImage scratch = previewStrip();
    {
        // Started here with a clock that does not pause; the control then shows its picture.
        QPainter painter(&scratch);
        preview::Draw(*image, painter, scratch.rect(), std::make_shared<NoPauseClock>());
    }
    preview.SetPicture(std::move(image));
    int changes = 0;
    gif::TGIFImage* picture = preview.Picture();
    picture->OnChange = [&changes, update = picture->OnChange] {
        ++changes;
        update();
    };
    preview.repaint();
    // What each new frame marks for repainting.
    const QRect dirty = preview.PictureRect();

    std::vector<double> frames;
    frames.reserve(1 << 16);
    for (auto _ : state) {
        const int next = changes + 1;
        double seconds = bench::BusySecondsUntil(uithread::ServePendingHandOvers, [&] { return changes >= next; });
        const auto start = Clock::now();
        preview.repaint(dirty);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        frames.push_back(seconds);
    }
    state.counters["median_ms"] = Percentile(frames, 0.5) * 1000;
    state.counters["p90_ms"] = Percentile(frames, 0.9) * 1000;
    state.counters["share_of_2ms"] = Percentile(frames, 0.5) / FrameBudgetSeconds;
    state.counters["device_px"] = preview.width() * preview.devicePixelRatioF();
}
BENCHMARK(BM_PreviewControlPerFrame)
    ->ArgName("look")
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

// A long animation: frame pictures alive and resident memory after a warm-up of 500 frames and
// after 5000 more.
void BM_LongAnimationMemory(benchmark::State& state)
{
    constexpr int frameCount = 64;
    for (auto _ : state) {
        auto image = makeSign(frameCount);
        int played = 0;
        int mostPictures = 0;
        long warm = 0;
        image->OnAfterPaint = [&](const gif::PaintEvent&) {
            int pictures = 0;
            for (int i = 0; i < frameCount; ++i)
                pictures += image->FrameAt(i).HasBitmap() ? 1 : 0;
            mostPictures = std::max(mostPictures, pictures);
            if (++played == 500)
                warm = bench::ResidentKilobytes();
        };
        QImage strip = previewStrip();
        {
            QPainter painter(&strip);
            preview::Draw(*image, painter, strip.rect(), std::make_shared<NoPauseClock>());
        }
        bench::BusySecondsUntil(uithread::ServePendingHandOvers, [&] { return played >= 5500; });
        state.counters["frames"] = played;
        state.counters["most_pictures"] = mostPictures;
        state.counters["rss_growth_kB"] = double(bench::ResidentKilobytes() - warm);
    }
}
BENCHMARK(BM_LongAnimationMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::StartHeadless();
    // The control at twice the pixels; the other cases draw into images and do not see it.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    return bench::Run(argc, argv, 5, [](const bench::Results& results) {
        std::printf("user-interface thread per frame against the shortest frame time, 36 ms:\n");
        bench::PrintRatio("player's hand-overs and repaint", results.Seconds("BM_UiThreadPerFrame"),
                          ShortestFrameSeconds);
        bench::PrintRatio("repaint alone", results.Seconds("BM_RepaintOnly"), ShortestFrameSeconds);
        std::printf("preview control per frame against the stretched picture, and against the 2 ms budget:\n");
        const double stretched = results.Seconds("BM_PreviewControlPerFrame/look:0");
        for (const char* look : {"look:1", "look:2", "look:3"}) {
            const double seconds = results.Seconds(std::string("BM_PreviewControlPerFrame/") + look);
            bench::PrintRatio((std::string(look) + " vs stretched picture").c_str(), seconds, stretched);
            bench::PrintRatio((std::string(look) + " vs 2 ms").c_str(), seconds, FrameBudgetSeconds);
        }
        bench::PrintRatio("look:0 (stretched picture) vs 2 ms", stretched, FrameBudgetSeconds);
    });
}
