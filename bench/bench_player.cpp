// The player's cost on the user-interface thread per frame, for the largest sign (160 x 40),
// against the shortest frame time (3 units, 36 ms); and the memory of a long animation.
#include "gif/GIFImage.h"
#include "preview/GIFImageDraw.h"
#include "preview/GIFPainter.h"
#include "surface/HandOver.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

constexpr int SignWidth = 160;
constexpr int SignHeight = 40;
constexpr double ShortestFrameSeconds = 3 * DelayUnitMs / 1000.0;

// Plays flat out: the machine's clock, but no pause, so every frame is measured back to back.
class NoPauseClock final : public TPlayerClock {
public:
    uint32_t Milliseconds() override { return system_->Milliseconds(); }
    bool Wait(TWakeUpEvent& event, std::optional<int>) override { return event.Wait(0); }

private:
    std::shared_ptr<TPlayerClock> system_ = SystemPlayerClock();
};

// A scrolling text-like pattern, built as the renderer builds frames: converted from bitmaps,
// stamped with delay 3 and looping, colour maps unified.
std::unique_ptr<TGIFImage> makeSign(int frameCount)
{
    auto image = std::make_unique<TGIFImage>();
    image->SetScreenWidth(SignWidth);
    image->SetScreenHeight(SignHeight);
    for (int f = 0; f < frameCount; ++f) {
        surface::Bitmap bitmap(SignWidth, SignHeight);
        bitmap.setBrushColor(surface::White);
        for (int x = 0; x < SignWidth; x += 6)
            bitmap.fillRect({x - f % 6, 8 + x % 5, x - f % 6 + 3, 30 - x % 7});
        const int index = image->AppendFrame(bitmap);
        TGIFSubImage& frame = image->FrameAt(index);
        if (index == 0)
            frame.AddExtension(std::make_unique<TGIFAppExtNSLoop>(frame));
        auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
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
    image->OnFramePaint = [&](TGIFPainter& player) {
        status = QString::asprintf("%d of %d", player.ActiveFrame(), 32);
    };
    image->OnAfterPaint = [](TGIFPainter&) {};
    {
        QPainter painter(&strip);
        Draw(*image, painter, strip.rect(), std::make_shared<NoPauseClock>());
    }
    double total = 0;
    for (auto _ : state) {
        const int next = changes + 1;
        Clock::duration busy{};
        while (changes < next) {
            const auto start = Clock::now();
            if (surface::ServePendingHandOvers())
                busy += Clock::now() - start;
            else
                std::this_thread::yield();
        }
        const auto start = Clock::now();
        {
            QPainter painter(&strip);
            Draw(*image, painter, strip.rect());
        }
        busy += Clock::now() - start;
        const double seconds = std::chrono::duration<double>(busy).count();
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
        Draw(*image, painter, strip.rect(), std::make_shared<NoPauseClock>());
    }
    const auto start = Clock::now();
    for (auto _ : state) {
        QPainter painter(&strip);
        Draw(*image, painter, strip.rect());
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["share_of_36ms"] = total / double(state.iterations()) / ShortestFrameSeconds;
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMicrosecond);

long residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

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
        image->OnAfterPaint = [&](TGIFPainter&) {
            int pictures = 0;
            for (int i = 0; i < frameCount; ++i)
                pictures += image->FrameAt(i).HasBitmap() ? 1 : 0;
            mostPictures = std::max(mostPictures, pictures);
            if (++played == 500)
                warm = residentKilobytes();
        };
        QImage strip = previewStrip();
        {
            QPainter painter(&strip);
            Draw(*image, painter, strip.rect(), std::make_shared<NoPauseClock>());
        }
        while (played < 5500)
            if (!surface::ServePendingHandOvers())
                std::this_thread::yield();
        state.counters["frames"] = played;
        state.counters["most_pictures"] = mostPictures;
        state.counters["rss_growth_kB"] = double(residentKilobytes() - warm);
    }
}
BENCHMARK(BM_LongAnimationMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
