// Keystroke to new preview: the time of one build on the real window, from the edit's change to
// the new picture in place, for the default sign and the largest the window allows. Against it,
// in the same run: the floor of touching every frame's pixels once, a memcpy of frames x W x H
// bytes (and of x 4, the frames as 32-bit bitmaps), and the peak memory the build adds.
// Text is set programmatically: the time is the build's, from the edit's signal to the picture.
// Beside it, stats_ms: from a keystroke until the status bar shows what the sign gets, the file
// encoded on the window's measuring thread, against the keystroke's build and the same floor,
// and stats_cpu_ms, the processor time of all the process's threads over the same stretch.
#include "app/widgets/PreviewImage.h"
#include "support_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

struct Case {
    const char* name;
    int panelsWide, panelsHigh;
    int length;  // characters of the message after the first keystroke, which types the last one;
                 // the next deletes it, and so on
    bool animate;
    int iterations;
};

// Rotate, step 1, is the window's first effect and what it starts with.
constexpr Case Cases[] = {{"4x1_panels_40_chars_still", 4, 1, 40, false, 50},
                          {"4x1_panels_40_chars_rotate_1", 4, 1, 40, true, 50},
                          {"20x5_panels_999_chars_rotate_1", 20, 5, 999, true, 1}};

void Keystroke(benchmark::State& state, app::TMainForm& form, const Case& c)
{
    bench::SetSign(form, c.panelsWide, c.panelsHigh, c.animate);
    form.Edit->setText(bench::SignMessage(c.length - 1));
    // Timed keystrokes run as typing does, on the heap and the pixel blocks the previous builds
    // left: one untimed keystroke first, as the sign's first picture was made on fresh pages
    // and another case may have run in between. The peak is measured on one more keystroke
    // after the freed pages went back to the system, so that memory the build reuses still
    // counts.
    const QString texts[2] = {bench::SignMessage(c.length), bench::SignMessage(c.length - 1)};
    int keystroke = 0;
    form.Edit->setText(texts[keystroke++ % 2]);
    for (auto _ : state)
        form.Edit->setText(texts[keystroke++ % 2]);
    bench::ResetPeakResident();
    const long before = bench::PeakResidentKilobytes();
    form.Edit->setText(texts[keystroke % 2]);
    const long peakKb = bench::PeakResidentKilobytes() - before;
    // What the sign gets is measured on a thread of its own after the picture is in place:
    // from one more keystroke until the window shows its stats.
    const auto typed = std::chrono::steady_clock::now();
    const double typedCpu = bench::ProcessSeconds();
    form.Edit->setText(texts[++keystroke % 2]);
    while (!form.StatsLabel->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    state.counters["stats_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - typed).count();
    state.counters["stats_cpu_ms"] = (bench::ProcessSeconds() - typedCpu) * 1e3;
    const gif::TGIFImage& picture = *form.Image->Picture();
    const size_t pixels = bench::CountPicture(state, picture);
    state.counters["floor_x4_ms"] = bench::MemcpySeconds(pixels * 4) * 1e3;
    state.counters["peak_MB"] = double(peakKb) / 1024;
    state.counters["peak_per_pixel"] = pixels ? double(peakKb) * 1024 / double(pixels) : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunOnWindow(argc, argv, Cases, Keystroke, 5, [](const bench::Results& results) {
        std::printf("one keystroke's build against a memcpy of frames x W x H bytes, and of x 4:\n");
        for (const Case& c : Cases) {
            const double build = results.Seconds(c.name);
            bench::PrintRatio(c.name, build, results.Counter(c.name, "floor_ms") / 1e3);
            bench::PrintRatio((std::string(c.name) + " (x 4)").c_str(), build,
                              results.Counter(c.name, "floor_x4_ms") / 1e3);
        }
        std::printf("keystroke to the stats of what the sign gets, against the keystroke to the picture:\n");
        for (const Case& c : Cases)
            bench::PrintRatio(c.name, results.Counter(c.name, "stats_ms") / 1e3, results.Seconds(c.name));
        std::printf("processor time of the process from the keystroke to the stats, against the keystroke's own:\n");
        for (const Case& c : Cases)
            bench::PrintRatio(c.name, results.Counter(c.name, "stats_cpu_ms") / 1e3, results.CpuSeconds(c.name));
        std::printf("keystroke to the stats against a memcpy of frames x W x H bytes:\n");
        for (const Case& c : Cases)
            bench::PrintRatio(c.name, results.Counter(c.name, "stats_ms") / 1e3, results.Counter(c.name, "floor_ms") / 1e3);
        // A small sign's fixed costs per frame show as time per pixel against the largest sign's.
        std::printf("time per pixel against the largest sign's (20 x 5 panels):\n");
        const char* largest = Cases[std::size(Cases) - 1].name;
        const double largestPerPixel = results.Seconds(largest) / results.Counter(largest, "pixels");
        for (const Case& c : Cases)
            bench::PrintRatio(c.name, results.Seconds(c.name) / results.Counter(c.name, "pixels"), largestPerPixel);
    });
}
