// Whole-message rendering (line reading, strip, centring, splitting, effect frames with their
// conversion and stamps) against a plain copy of the same number of frame-sized buffers:
// frames x W x H x 4 bytes, timed in the same run. append_ms is the time of appending as many
// frames of the sign's size alone, the conversion every build pays whatever the effect.
#include "support_bench.h"
#include "gif/GIFImage.h"
#include "render/MessageLine.h"
#include "render/Renderer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

render::RenderSettings Settings()
{
    render::RenderSettings s;
    s.vertical = true;
    s.animate = true;
    s.shift8 = false;
    s.delay = 5;
    return s;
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
    const double start = bench::ThreadSeconds();
    for (int i = 0; i < frames; ++i) {
        image.AppendFrame(bitmap);
        image.FrameAt(i).DropBitmap();
    }
    return bench::ThreadSeconds() - start;
}

void RenderMessage(benchmark::State& state, const char* effect, int panelsAcross, int panelsDown, int length)
{
    const int w = panelsAcross * 8, h = panelsDown * 8;
    const QString text = bench::RepeatedText(QStringLiteral("The quick brown fox jumps over the lazy dog. "), length);
    const render::Message message{render::FindName(render::EffectNames, QLatin1String(effect)),
                                  QStringLiteral("Terminal"), 6, render::Regular, text};
    const render::RenderSettings settings = Settings();
    {
        // The first build loads the font; that is the program's start, not a build's cost.
        gif::TGIFImage warmUp;
        warmUp.SetScreenWidth(w);
        warmUp.SetScreenHeight(h);
        render::AddMessage(warmUp, render::PrepareMessage(message), settings);
    }
    int frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        gif::TGIFImage image;
        image.SetScreenWidth(w);
        image.SetScreenHeight(h);
        const double start = bench::ThreadSeconds();
        render::AddMessage(image, render::PrepareMessage(message), settings);
        seconds += bench::ThreadSeconds() - start;
        frames = image.FrameCount();
        state.PauseTiming();  // freeing the frames is not rendering
        image.ClearImage();
        state.ResumeTiming();
    }
    const double perBuild = seconds / double(state.iterations());
    // The floor of touching every frame's pixels once, as 32-bit pixels.
    const double copy = bench::MemcpySeconds(size_t(frames) * size_t(w) * size_t(h) * 4);
    state.counters["frames"] = frames;
    state.counters["pixels"] = double(frames) * w * h;
    state.counters["build_ms"] = perBuild * 1e3;
    state.counters["copy_ms"] = copy * 1e3;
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
    bench::StartHeadless();
    QGuiApplication app(argc, argv);
    return bench::Run(argc, argv, 5, [](const bench::Results& results) {
        std::printf("one build against a memcpy of frames x W x H x 4 bytes:\n");
        for (const char* name : {"default_sign_rotate_40", "largest_sign_rotate_1000", "largest_sign_wipe_left_1000",
                                 "largest_sign_roll_up_1000"}) {
            const std::string run = std::string("RenderMessage/") + name;
            bench::PrintRatio(name, results.Counter(run, "build_ms"), results.Counter(run, "copy_ms"));
        }
    });
}
