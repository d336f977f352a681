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

#include <algorithm>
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
    bitmap.ConvertTo24();
    bitmap.SetSize(w, h);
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

// Builds of one message timed on this thread, with the resident memory each adds at its peak.
struct BuildTally {
    double seconds = 0;
    long peak = 0;  // kB
    int frames = 0;

    void Build(benchmark::State& state, const render::Message& message, const render::RenderSettings& settings,
               int w, int h)
    {
        gif::TGIFImage image;
        image.SetScreenWidth(w);
        image.SetScreenHeight(h);
        bench::ResetPeakResident();
        const long before = bench::ResidentKilobytes();
        const double start = bench::ThreadSeconds();
        render::AddMessage(image, render::PrepareMessage(message), settings);
        seconds += bench::ThreadSeconds() - start;
        peak = std::max(peak, bench::PeakResidentKilobytes() - before);
        frames = image.FrameCount();
        state.PauseTiming();
        image.ClearImage();
        state.ResumeTiming();
    }
    void Report(benchmark::State& state) const
    {
        state.counters["frames"] = frames;
        state.counters["build_ms"] = seconds / double(state.iterations()) * 1e3;
        state.counters["peak_kB"] = double(peak);
    }
};

// A thousand W on a sign of 1 x 5 panels, held piece by piece: at 999 points the text is over a
// million pixels wide, at 6 points (the floor, the same thousand frames) a few thousand; the
// work follows what the sign shows, so the two stay close. peak_kB is the resident memory the
// build added at its peak.
void WideText(benchmark::State& state, const char* font, int points)
{
    const int w = 8, h = 40;
    const render::Message message{render::Hold, QLatin1String(font), points, render::Regular,
                                  QString(1000, QLatin1Char('W'))};
    const render::RenderSettings settings = Settings();
    BuildTally tally;
    for (auto _ : state)
        tally.Build(state, message, settings, w, h);
    tally.Report(state);
    state.counters["copy_ms"] = bench::MemcpySeconds(size_t(tally.frames) * size_t(w) * size_t(h) * 4) * 1e3;
}

// A thousand different letters held on a sign of 1 x 5 panels: each glyph is made once and only
// the rows the sign can show of it are kept, so a glyph of 999 points costs its width times the
// sign's height rather than a megabyte. The floor is the same text at 6 points. Every build asks
// for a size not asked before (999 down, 6 up), so that no glyph is made already.
void DistinctLetters(benchmark::State& state, const char* font, int points, int step, int& builds)
{
    const int w = 8, h = 40;
    QString text;
    for (char16_t c = 0x100; text.size() < 1000; ++c)
        text += QChar(c);
    const render::RenderSettings settings = Settings();
    BuildTally tally;
    for (auto _ : state) {
        const render::Message message{render::Hold, QLatin1String(font), points + step * builds++, render::Regular,
                                      text};
        tally.Build(state, message, settings, w, h);
    }
    tally.Report(state);
}

} // namespace

BENCHMARK_CAPTURE(RenderMessage, default_sign_rotate_40, "Rotate", 4, 1, 40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderMessage, largest_sign_rotate_1000, "Rotate", 20, 5, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderMessage, largest_sign_wipe_left_1000, "Wipe left", 20, 5, 1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderMessage, largest_sign_roll_up_1000, "Roll up", 20, 5, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WideText, hold_1000_w_999pt, "System", 999)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WideText, hold_1000_w_6pt, "Terminal", 6)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The font layer needs a GUI application; no window is shown.
    bench::StartHeadless();
    QGuiApplication app(argc, argv);
    int bigBuilds = 0, smallBuilds = 0;
    benchmark::RegisterBenchmark("DistinctLetters/hold_1000_distinct_999pt", [&](benchmark::State& state) {
        DistinctLetters(state, "System", 999, -1, bigBuilds);
    })->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DistinctLetters/hold_1000_distinct_6pt", [&](benchmark::State& state) {
        DistinctLetters(state, "System", 6, 1, smallBuilds);
    })->Iterations(1)->Unit(benchmark::kMillisecond);
    return bench::Run(argc, argv, 5, [](const bench::Results& results) {
        std::printf("one build against a memcpy of frames x W x H x 4 bytes:\n");
        for (const char* name : {"default_sign_rotate_40", "largest_sign_rotate_1000", "largest_sign_wipe_left_1000",
                                 "largest_sign_roll_up_1000"}) {
            const std::string run = std::string("RenderMessage/") + name;
            bench::PrintRatio(name, results.Counter(run, "build_ms"), results.Counter(run, "copy_ms"));
        }
        std::printf("a thousand W held on 1 x 5 panels, 999 points against 6 points (same frames):\n");
        bench::PrintRatio("hold_1000_w_999pt", results.Counter("WideText/hold_1000_w_999pt", "build_ms"),
                          results.Counter("WideText/hold_1000_w_6pt", "build_ms"));
        std::printf("a thousand different letters held on 1 x 5 panels, 999 points against 6 points:\n");
        bench::PrintRatio("hold_1000_distinct_999pt",
                          results.Counter("DistinctLetters/hold_1000_distinct_999pt", "build_ms"),
                          results.Counter("DistinctLetters/hold_1000_distinct_6pt", "build_ms"));
        bench::PrintRatio("hold_1000_distinct_999pt peak memory",
                          results.Counter("DistinctLetters/hold_1000_distinct_999pt", "peak_kB"),
                          results.Counter("DistinctLetters/hold_1000_distinct_6pt", "peak_kB"));
    });
}
