#pragma once
// What the benchmarks that drive the real window share: one window, made without a display, on
// which every case runs; the sign's size set through its edits; the picture's size as counters.
#include "app/MainForm.h"
#include "app/widgets/CheckBox.h"
#include "app/widgets/SpinEdit.h"
#include "gif/GIFImage.h"
#include "sign/FontSource.h"
#include "support_bench.h"

#include <QApplication>
#include <QString>

#include <cstddef>

namespace bench {

// Sets the sign to panelsWide x panelsHigh panels, animated or not, as a user would.
inline void SetSign(app::TMainForm& form, int panelsWide, int panelsHigh, bool animate)
{
    form.AnimateCheckBox->setChecked(animate);
    form.WidthEdit->setText(QString::number(panelsWide));
    form.HeightEdit->setText(QString::number(panelsHigh));
}

// The picture's frames and pixels (frames x W x H) and the floor of touching them once, a memcpy
// of that many bytes, as the counters frames, pixels and floor_ms. Returns the pixels.
inline size_t CountPicture(benchmark::State& state, const gif::TGIFImage& picture)
{
    const size_t pixels = size_t(picture.FrameCount()) * size_t(picture.ScreenWidth()) * size_t(picture.ScreenHeight());
    state.counters["frames"] = picture.FrameCount();
    state.counters["pixels"] = double(pixels);
    state.counters["floor_ms"] = MemcpySeconds(pixels) * 1e3;
    return pixels;
}

// Registers measure(state, form, c) for each case (its name and iterations, in milliseconds) on
// one window, then runs them as Run does.
template <class Case, size_t N, class Measure>
int RunOnWindow(int argc, char** argv, const Case (&cases)[N], Measure measure, int repetitions,
                const std::function<void(const Results&)>& ratios)
{
    StartHeadless();
    QApplication application(argc, argv);
    app::TMainForm form(sign::FontSource::Installed());
    for (const Case& c : cases)
        benchmark::RegisterBenchmark(c.name, [&form, &c, &measure](benchmark::State& state) { measure(state, form, c); })
            ->Iterations(c.iterations)
            ->Unit(benchmark::kMillisecond);
    return Run(argc, argv, repetitions, ratios);
}

}  // namespace bench
