// The longest build the window allows: a 160 x 40 sign and a 1000-character message, about
// 7000 frames. Appending the frame bitmaps (conversion included) and unifying the colour maps
// are each measured against one memcpy of frames x width x height x 4 bytes.
#include "support_bench.h"
#include "gif/GIFImage.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int Width = 160;
constexpr int Height = 40;
constexpr int Frames = 7000;
constexpr int Distinct = 64;  // distinct frame pictures, cycled like a scrolling text

// White text-like strokes on black; the first bitmap in the device layout, as the renderer's
// bitmap is before its first conversion, the others already 24-bit.
std::vector<surface::Bitmap> MakeFrameBitmaps()
{
    std::mt19937 random(7);
    std::vector<surface::Bitmap> bitmaps;
    for (int i = 0; i < Distinct; ++i) {
        QImage image(Width, Height, i == 0 ? QImage::Format_RGB32 : QImage::Format_RGB888);
        image.fill(Qt::black);
        for (int y = 8; y < Height - 8; ++y)
            for (int x = 0; x < Width; ++x)
                if (random() % 4 == 0)
                    image.setPixel(x, y, qRgb(255, 255, 255));
        bitmaps.push_back(surface::Bitmap::FromImage(image));
    }
    return bitmaps;
}

std::unique_ptr<gif::TGIFImage> BuildImage(std::vector<surface::Bitmap>& bitmaps)
{
    auto image = std::make_unique<gif::TGIFImage>();
    image->SetScreenWidth(Width);
    image->SetScreenHeight(Height);
    for (int i = 0; i < Frames; ++i) {
        const int index = image->AppendFrame(bitmaps[size_t(i % Distinct)]);
        // What the renderer does with each frame: a delay, then the picture is dropped.
        gif::TGIFSubImage& frame = image->FrameAt(index);
        if (index == 0)
            frame.AddExtension(std::make_unique<gif::TGIFAppExtNSLoop>(frame));
        auto control = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
        control->SetDelayTime(5);
        frame.AddExtension(std::move(control));
        frame.DropBitmap();
    }
    return image;
}

void MemcpyReference(benchmark::State& state)
{
    const size_t bytes = size_t(Frames) * Width * Height * 4;
    std::vector<uint8_t> source(bytes, 1), target(bytes, 2);
    for (auto _ : state) {
        const double start = bench::ThreadSeconds();
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
        state.SetIterationTime(bench::ThreadSeconds() - start);
    }
}

// Every build after the program's first finds the heap grown by the one before; the first
// build's page faults are the system's, not the model's, and are left out (the copy's target is
// touched beforehand as well).
void WarmHeap(std::vector<surface::Bitmap>& bitmaps)
{
    BuildImage(bitmaps)->UnifyColorMaps();
}

void AppendFrames(benchmark::State& state)
{
    std::vector<surface::Bitmap> bitmaps = MakeFrameBitmaps();
    WarmHeap(bitmaps);
    for (auto _ : state) {
        const double start = bench::ThreadSeconds();
        auto image = BuildImage(bitmaps);
        state.SetIterationTime(bench::ThreadSeconds() - start);
        state.PauseTiming();
        image.reset();
        state.ResumeTiming();
    }
}

void UnifyColorMaps(benchmark::State& state)
{
    std::vector<surface::Bitmap> bitmaps = MakeFrameBitmaps();
    WarmHeap(bitmaps);
    for (auto _ : state) {
        state.PauseTiming();
        auto image = BuildImage(bitmaps);
        state.ResumeTiming();
        const double start = bench::ThreadSeconds();
        image->UnifyColorMaps();
        state.SetIterationTime(bench::ThreadSeconds() - start);
        if (image->PixelDepth() != 1)
            state.SkipWithError("black and white frames must give one bit per pixel");
        state.PauseTiming();
        image.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(MemcpyReference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(AppendFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(UnifyColorMaps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    bench::StartHeadless();
    QGuiApplication app(argc, argv);
    return bench::Run(argc, argv, 5, [](const bench::Results& results) {
        const double reference = results.Seconds("MemcpyReference");
        std::printf("%d frames of %d x %d, against one memcpy of frames x W x H x 4 bytes (limit 2.0):\n", Frames,
                    Width, Height);
        bench::PrintRatio("AppendFrame of every frame bitmap", results.Seconds("AppendFrames"),
                          reference);
        bench::PrintRatio("UnifyColorMaps", results.Seconds("UnifyColorMaps"), reference);
    });
}
