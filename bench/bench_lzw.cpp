// Image data encoding speed against giflib's encoder on the same pixels, in one run:
//   text 160 x 40: 6000 frames of one bit per pixel, a text strip scrolling by one pixel
//   text 32 x 8:   300 frames of the same kind on the smallest sign
//   noise 160 x 40: 500 frames of eight bits per pixel
// Prints pixels per second of both and their ratio: ours as the file writer saves an image of
// those frames, and one frame at a time with the plain encoder. giflib writes the same blocks:
// screen descriptor, colour table, image descriptors and data. Before timing, checks that the
// writer's image data are the bytes of the single-frame encoder.
// Frames encoded together (LZWFrameGroup) against one by one, for small and large frames of
// scrolling text, show where grouping pays; the writer groups only frames of that size.
#include "support_bench.h"
#include "gif/GIFImage.h"
#include "gif/write/LZWEncoder.h"
#include "gif/write/LZWFrameGroup.h"
#include "gif/Stream.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Workload {
    const char* name;
    int width, height, frames, bitsPerPixel;
    std::vector<uint8_t> pixels;  // frames × width × height

    size_t FrameSize() const { return size_t(width) * size_t(height); }
    const uint8_t* Frame(int i) const { return pixels.data() + size_t(i) * FrameSize(); }
    double PixelCount() const { return double(FrameSize()) * frames; }
};

// Glyphs of a 5 x 7 block font, `scale` pixels per dot, one column of space between them, on a
// strip that each frame shows one pixel further on.
Workload ScrollingText(const char* name, int width, int height, int frames, int scale)
{
    Workload w{name, width, height, frames, 1, {}};
    const int stripWidth = width + frames;
    std::vector<uint8_t> strip(size_t(stripWidth) * size_t(height));
    std::mt19937 random(1234);
    const int top = (height - 7 * scale) / 2;
    for (int x0 = width / 2; x0 + 5 * scale < stripWidth; x0 += 6 * scale) {
        if (random() % 7 == 0)
            continue;  // a space between words
        const uint32_t glyph = random();
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if ((glyph >> ((gy * 5 + gx) % 32)) & 1)
                    for (int dy = 0; dy < scale; ++dy) {
                        uint8_t* row = strip.data() + size_t(top + gy * scale + dy) * size_t(stripWidth);
                        std::fill_n(row + size_t(x0 + gx * scale), scale, uint8_t(1));
                    }
    }
    w.pixels.resize(w.FrameSize() * size_t(frames));
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < height; ++y)
            std::memcpy(w.pixels.data() + size_t(f) * w.FrameSize() + size_t(y) * size_t(width),
                        strip.data() + size_t(y) * size_t(stripWidth) + size_t(f), size_t(width));
    return w;
}

Workload Noise(const char* name, int width, int height, int frames)
{
    Workload w{name, width, height, frames, 8, {}};
    w.pixels.resize(w.FrameSize() * size_t(frames));
    std::mt19937 random(99);
    for (auto& p : w.pixels)
        p = uint8_t(random());
    return w;
}

const std::vector<Workload>& Workloads()
{
    static const std::vector<Workload> all = {ScrollingText("text 160x40", 160, 40, 6000, 4),
                                              ScrollingText("text 32x8", 32, 8, 300, 1),
                                              Noise("noise 160x40", 160, 40, 500)};
    return all;
}

// Scrolling text from the smallest sign to the largest, about two million pixels each, and short
// animations of a few hundred frames.
const std::vector<Workload>& GroupWorkloads()
{
    static const std::vector<Workload> all = {
        ScrollingText("text 32x8", 32, 8, 8000, 1),        ScrollingText("text 64x8", 64, 8, 4000, 1),
        ScrollingText("text 64x16", 64, 16, 2000, 2),      ScrollingText("text 96x24", 96, 24, 900, 3),
        ScrollingText("text 160x40", 160, 40, 320, 4),     ScrollingText("text 32x8 x300", 32, 8, 300, 1),
        ScrollingText("text 64x16 x300", 64, 16, 300, 2),  ScrollingText("text 160x40 x30", 160, 40, 30, 4)};
    return all;
}

// A stream into memory allocated once, so that neither side pays for growing it.
class Sink : public gif::OutputStream {
public:
    Sink() : bytes_(64u << 20) {}
    size_t Write(const void* buffer, size_t count) override
    {
        std::memcpy(bytes_.data() + size_, buffer, count);
        size_ += count;
        return count;
    }
    void Clear() { size_ = 0; }
    size_t Size() const { return size_; }
    const uint8_t* Data() const { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
    size_t size_ = 0;
};

// The workload as an image: frames filling the screen, a global map of 2^bits entries.
std::unique_ptr<gif::TGIFImage> ImageOf(const Workload& w)
{
    auto image = std::make_unique<gif::TGIFImage>();
    image->SetScreenWidth(w.width);
    image->SetScreenHeight(w.height);
    for (int f = 0; f < w.frames; ++f) {
        auto frame = std::make_unique<gif::TGIFSubImage>(*image);
        frame->SetWidth(w.width);
        frame->SetHeight(w.height);
        std::memcpy(frame->Data(), w.Frame(f), w.FrameSize());
        image->AppendFrame(std::move(frame));
    }
    std::vector<surface::Color> grey(size_t(1) << w.bitsPerPixel);
    for (size_t i = 0; i < grey.size(); ++i) {
        const auto level = uint8_t(i * 255 / (grey.size() - 1));
        grey[i] = {level, level, level};
    }
    image->GlobalColorMap().ImportTriples(grey.data(), int(grey.size()));
    return image;
}

// One encoder per frame, the plain path.
void EncodeSingle(const Workload& w, gif::OutputStream& out, gif::LZWDictionary& table)
{
    for (int f = 0; f < w.frames; ++f) {
        gif::TLZWEncoder encoder(table);
        encoder.Compress(out, w.bitsPerPixel, w.width, w.height, false, w.Frame(f), 1 << w.bitsPerPixel);
    }
}

int ToSink(GifFileType* gif, const GifByteType* bytes, int count)
{
    static_cast<Sink*>(gif->UserData)->Write(bytes, size_t(count));
    return count;
}

void EncodeGiflib(const Workload& w, Sink& out)
{
    int error = 0;
    GifFileType* gif = EGifOpen(&out, ToSink, &error);
    ColorMapObject* map = GifMakeMapObject(1 << w.bitsPerPixel, nullptr);
    EGifPutScreenDesc(gif, w.width, w.height, w.bitsPerPixel, 0, map);
    std::vector<GifPixelType> frame(w.FrameSize());  // giflib takes non-const lines
    for (int f = 0; f < w.frames; ++f) {
        std::memcpy(frame.data(), w.Frame(f), frame.size());
        if (EGifPutImageDesc(gif, 0, 0, w.width, w.height, false, nullptr) != GIF_OK ||
            EGifPutLine(gif, frame.data(), int(frame.size())) != GIF_OK) {
            std::fprintf(stderr, "giflib failed: %s\n", GifErrorString(gif->Error));
            std::exit(1);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
}

void BM_Ours(benchmark::State& state)
{
    const Workload& w = Workloads()[size_t(state.range(0))];
    state.SetLabel(w.name);
    const std::unique_ptr<gif::TGIFImage> image = ImageOf(w);
    Sink sink;
    for (auto _ : state) {
        sink.Clear();
        image->SaveToStream(sink);
        benchmark::DoNotOptimize(sink.Size());
    }
    state.counters["pixels/s"] = benchmark::Counter(w.PixelCount(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = double(sink.Size());
}

// Every frame encoded on its own through one dictionary; the bytes of the last pass.
size_t EncodeOneByOne(benchmark::State& state, const Workload& w)
{
    state.SetLabel(w.name);
    Sink sink;
    gif::LZWDictionary table;
    for (auto _ : state) {
        sink.Clear();
        EncodeSingle(w, sink, table);
        benchmark::DoNotOptimize(sink.Size());
    }
    state.counters["pixels/s"] = benchmark::Counter(w.PixelCount(), benchmark::Counter::kIsIterationInvariantRate);
    return sink.Size();
}

void BM_OursOneByOne(benchmark::State& state)
{
    state.counters["bytes"] = double(EncodeOneByOne(state, Workloads()[size_t(state.range(0))]));
}

void BM_Giflib(benchmark::State& state)
{
    const Workload& w = Workloads()[size_t(state.range(0))];
    state.SetLabel(w.name);
    Sink sink;
    for (auto _ : state) {
        sink.Clear();
        EncodeGiflib(w, sink);
        benchmark::DoNotOptimize(sink.Size());
    }
    state.counters["pixels/s"] = benchmark::Counter(w.PixelCount(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = double(sink.Size());
}

BENCHMARK(BM_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursOneByOne)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

std::vector<gif::LZWFrame> EncoderFrames(const Workload& w)
{
    std::vector<gif::LZWFrame> frames;
    for (int f = 0; f < w.frames; ++f)
        frames.push_back({w.Frame(f), w.width, w.height, false, w.bitsPerPixel, 1 << w.bitsPerPixel});
    return frames;
}

// As the writer encodes them when every frame may be grouped: runs of frames together, a frame
// that finds no partner alone.
void BM_Grouped(benchmark::State& state)
{
    const Workload& w = GroupWorkloads()[size_t(state.range(0))];
    state.SetLabel(w.name);
    const std::vector<gif::LZWFrame> frames = EncoderFrames(w);
    Sink sink;
    gif::LZWDictionary table;
    for (auto _ : state) {
        sink.Clear();
        auto group = std::make_unique<gif::LZWFrameGroup>();  // as the writer makes one for each save
        for (int i = 0; i < w.frames;) {
            const int n = group->Encode(&frames[size_t(i)], w.frames - i);
            for (int k = 0; k < n; ++k)
                sink.Write(group->Data(k), group->Size(k));
            if (n == 0) {
                gif::TLZWEncoder encoder(table);
                encoder.Compress(sink, w.bitsPerPixel, w.width, w.height, false, w.Frame(i), 1 << w.bitsPerPixel);
            }
            i += std::max(n, 1);
        }
        benchmark::DoNotOptimize(sink.Size());
    }
    state.counters["pixels/s"] = benchmark::Counter(w.PixelCount(), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Ungrouped(benchmark::State& state)
{
    EncodeOneByOne(state, GroupWorkloads()[size_t(state.range(0))]);
}

BENCHMARK(BM_Grouped)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ungrouped)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The file must hold, after its header, each frame's descriptor and the bytes of a fresh encoder
// for that frame alone.
bool SameAsSingleFrames(const Workload& w)
{
    Sink file, expected;
    ImageOf(w)->SaveToStream(file);
    const size_t header = 13 + (size_t(3) << w.bitsPerPixel);
    expected.Write(file.Data(), header);
    for (int f = 0; f < w.frames; ++f) {
        expected.Write(file.Data() + header, 10);  // every descriptor is the same
        gif::TLZWEncoder encoder;
        encoder.Compress(expected, w.bitsPerPixel, w.width, w.height, false, w.Frame(f), 1 << w.bitsPerPixel);
    }
    expected.WriteByte(0x3B);
    return file.Size() == expected.Size() && std::memcmp(file.Data(), expected.Data(), file.Size()) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (const auto* workloads : {&Workloads(), &GroupWorkloads()})
        for (const Workload& w : *workloads)
            if (!SameAsSingleFrames(w)) {
                std::fprintf(stderr, "%s: bytes differ from the single-frame encoder\n", w.name);
                return 1;
            }
    return bench::Run(argc, argv, 10, [](const bench::Results& results) {
        std::printf(
            "ours (the file writer) and one frame at a time against giflib, processor time (below 1 is faster);\n"
            "the writer also by the wall clock, since it encodes frame groups on two threads:\n");
        for (size_t i = 0; i < Workloads().size(); ++i) {
            const std::string index = "/" + std::to_string(i);
            const double giflib = results.CpuSeconds("BM_Giflib" + index);
            const std::string name = Workloads()[i].name;
            bench::PrintRatio((name + ", ours vs giflib").c_str(), results.CpuSeconds("BM_Ours" + index), giflib);
            bench::PrintRatio((name + ", ours vs giflib, wall clock").c_str(), results.Seconds("BM_Ours" + index),
                              results.Seconds("BM_Giflib" + index));
            bench::PrintRatio((name + ", one by one vs giflib").c_str(), results.CpuSeconds("BM_OursOneByOne" + index),
                              giflib);
        }
        std::printf("frames encoded together against one by one, processor time (below 1: grouping pays):\n");
        for (size_t i = 0; i < GroupWorkloads().size(); ++i) {
            const std::string index = "/" + std::to_string(i);
            bench::PrintRatio((std::string(GroupWorkloads()[i].name) + ", grouped vs one by one").c_str(),
                              results.CpuSeconds("BM_Grouped" + index), results.CpuSeconds("BM_Ungrouped" + index));
        }
    });
}
