// Whole-message rendering (line reading, strip, centring, splitting, effect frames with their
// conversion and stamps) against a plain copy of the same number of frame-sized buffers:
// frames x W x H x 4 bytes, timed in the same run. append_ms is the time of appending as many
// frames of the sign's size alone, the conversion every build pays whatever the effect.
#include "gif/GIFImage.h"
#include "render/MessageLine.h"
#include "render/Renderer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The machine is shared: this thread's CPU time, not the wall clock, is what the work costs.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString MessageText(int length)
{
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    QString text;
    while (text.size() < length)
        text += sentence;
    return text.left(length);
}

render::RenderSettings Settings()
{
    render::RenderSettings s;
    s.effects = {QStringLiteral("Rotate"),     QStringLiteral("Hold"),      QStringLiteral("Flash"),
                 QStringLiteral("Wipe left"),  QStringLiteral("Wipe right"), QStringLiteral("Wipe up"),
                 QStringLiteral("Wipe down"),  QStringLiteral("Roll left"), QStringLiteral("Roll right"),
                 QStringLiteral("Roll up"),    QStringLiteral("Roll down")};
    s.fonts = {QStringLiteral("Terminal")};
    s.styles = {QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                QStringLiteral("Bold Italic")};
    s.vertical = true;
    s.animate = true;
    s.shift8 = false;
    s.delay = 5;
    return s;
}

// Seconds of one memcpy of frames x bytes, best of a few runs: the floor of touching every
// frame's pixels once, as the other build benchmarks measure it.
double CopySeconds(int frames, size_t bytes)
{
    const size_t total = size_t(frames) * bytes;
    std::vector<char> source(total, 1), target(total, 2);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        source[size_t(run) % total] = char(run);
        const double start = ThreadSeconds();
        std::memcpy(target.data(), source.data(), total);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        best = std::min(best, ThreadSeconds() - start);
    }
    return best;
}

// Seconds to append `frames` frames converted from a black 24-bit bitmap of w by h, as the
// renderer appends them; the share of a build that the frame conversion takes.
double AppendSeconds(int frames, int w, int h)
{
    gif::TGIFImage image;
    image.SetScreenWidth(w);
    image.SetScreenHeight(h);
    surface::Bitmap bitmap;
    bitmap.convertTo24();
    bitmap.setSize(w, h);
    const double start = ThreadSeconds();
    for (int i = 0; i < frames; ++i) {
        image.AppendFrame(bitmap);
        image.FrameAt(i).DropBitmap();
    }
    return ThreadSeconds() - start;
}

void RenderMessage(benchmark::State& state, const char* effect, int panelsAcross, int panelsDown, int length)
{
    const int w = panelsAcross * 8, h = panelsDown * 8;
    const QString line = render::FormatMessageLine(QLatin1String(effect), QStringLiteral("Terminal"), 6,
                                                   QStringLiteral("Regular"), MessageText(length));
    const render::RenderSettings settings = Settings();
    int frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        gif::TGIFImage image;
        image.SetScreenWidth(w);
        image.SetScreenHeight(h);
        const double start = ThreadSeconds();
        render::AddMessage(image, line, settings);
        seconds += ThreadSeconds() - start;
        frames = image.FrameCount();
        state.PauseTiming();  // freeing the frames is not rendering
        image.ClearImage();
        state.ResumeTiming();
    }
    const double perBuild = seconds / double(state.iterations());
    const double copy = CopySeconds(frames, size_t(w) * size_t(h) * 4);
    state.counters["frames"] = frames;
    state.counters["pixels"] = double(frames) * w * h;
    state.counters["build_ms"] = perBuild * 1e3;
    state.counters["copy_ms"] = copy * 1e3;
    state.counters["x_copy"] = perBuild / copy;
    state.counters["append_ms"] = AppendSeconds(frames, w, h) * 1e3;
}

} // namespace

BENCHMARK_CAPTURE(RenderMessage, default_sign_rotate_40, "Rotate", 4, 1, 40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderMessage, largest_sign_rotate_1000, "Rotate", 20, 5, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderMessage, largest_sign_wipe_left_1000, "Wipe left", 20, 5, 1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderMessage, largest_sign_roll_up_1000, "Roll up", 20, 5, 1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The font layer needs a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
