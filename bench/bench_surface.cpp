// The drawing surface under the renderer's heaviest load: 8000 frames of a 160 x 40 sign cut
// from the text strip of a 1000-character message, and every prefix of that message measured
// on a keystroke. Each is printed against a peer measured in the same run: the frame copies
// against Qt's painter doing the same copies, the prefix widths against Qt's font metrics, and
// a message mixing scripts (drawn from fallback faces, one character from none) and one in
// scripts that need shaping (Hindi, Bengali, Tamil, Khmer words) against ASCII.
#include "support_bench.h"
#include "surface/Bitmap.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int Width = 160;
constexpr int Height = 40;
constexpr int Frames = 8000;
constexpr int TextLength = 1000;

QString MessageText()
{
    return bench::RepeatedText(QStringLiteral("The quick brown fox jumps over the lazy dog. "), TextLength);
}

// Latin-1, Greek, kana and CJK in turn, and once a character no font has.
QString MixedText()
{
    const QString words = QStringLiteral("Grüße àéîõü ÄÖÜ Ωμέγα λόγος ひらがな カタカナ 日本語 中文 ");
    QString text = QStringLiteral("\U0010FFFD");
    while (text.size() < TextLength)
        text += words;
    return text.left(TextLength);
}

// Words whose vowel signs reorder, conjuncts and subscripts: every word goes through the shaper.
QString ShapedText()
{
    return bench::RepeatedText(QStringLiteral("नमस्ते क्षमा किताब বাংলা কিছু தமிழ் கொடு ខ្មែរ ក្រុម "), TextLength);
}

surface::Bitmap TextStrip()
{
    surface::FontSpec font;
    font.name = QStringLiteral("Terminal");
    font.points = 6;
    font.color = surface::White;
    surface::Bitmap strip;
    strip.SetFont(font);
    const QString text = MessageText();
    strip.SetSize(strip.TextWidth(text) + 2 * Width, Height);
    strip.SetBrushColor(surface::Black);
    strip.FillRect({0, 0, strip.Width(), Height});
    strip.TextOut(Width, 16, text);
    return strip;
}

// Device-layout strip into the 24-bit frame bitmap, one window per frame, as a scroll does.
void CopyStripToFrame(benchmark::State& state)
{
    const surface::Bitmap strip = TextStrip();
    surface::Bitmap frame(Width, Height);
    frame.ConvertTo24();
    const int span = strip.Width() - Width;
    bench::PerFrame(state, Frames, [&](int i) {
        const int x = i % span;
        frame.CopyRect({0, 0, Width, Height}, strip, {x, 0, x + Width, Height});
    });
    benchmark::DoNotOptimize(frame.Pixel(0, 0));
}

void PainterStripToFrame(benchmark::State& state)
{
    const QImage strip = TextStrip().Image();
    QImage frame(Width, Height, QImage::Format_RGB888);
    const int span = strip.width() - Width;
    {
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        bench::PerFrame(state, Frames, [&](int i) {
            const int x = i % span;
            painter.drawImage(QPoint(0, 0), strip, QRect(x, 0, Width, Height));
        });
    }
    benchmark::DoNotOptimize(frame.pixel(0, 0));
}

// The roll effects shift the frame bitmap over itself by one pixel per frame.
void ShiftFrameInPlace(benchmark::State& state)
{
    surface::Bitmap frame(Width, Height);
    frame.ConvertTo24();
    bench::PerFrame(state, Frames, [&](int) {
        frame.CopyRect({0, 1, Width, Height + 1}, frame, {0, 0, Width, Height});
    });
    benchmark::DoNotOptimize(frame.Pixel(0, 0));
}

void PainterShiftFrameInPlace(benchmark::State& state)
{
    QImage frame(Width, Height, QImage::Format_RGB888);
    frame.fill(Qt::black);
    bench::PerFrame(state, Frames, [&](int) {
        const QImage before = frame.copy(0, 0, Width, Height);  // the painter cannot read and write one image
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 1), before);
    });
    benchmark::DoNotOptimize(frame.pixel(0, 0));
}

// Line splitting measures every prefix of the text.
void MeasurePrefixes(benchmark::State& state, const char* family, int points, QString (*makeText)())
{
    surface::Bitmap bitmap;
    surface::FontSpec font;
    font.name = QString::fromLatin1(family);
    font.points = points;
    bitmap.SetFont(font);
    const QString text = makeText();
    for (auto _ : state) {
        int sum = 0;
        for (int i = 1; i <= text.size(); ++i)
            sum += bitmap.TextWidth(QStringView(text).left(i));
        benchmark::DoNotOptimize(sum);
    }
}

// The whole message drawn onto its strip, as each build does.
void DrawText(benchmark::State& state, QString (*makeText)())
{
    surface::FontSpec font;
    font.name = QStringLiteral("Terminal");
    font.points = 6;
    font.color = surface::White;
    surface::Bitmap strip;
    strip.SetFont(font);
    const QString text = makeText();
    strip.SetSize(strip.TextWidth(text), Height);
    for (auto _ : state)
        strip.TextOut(0, 16, text);
    benchmark::DoNotOptimize(strip.Pixel(0, 20));
}

void QtMeasurePrefixes(benchmark::State& state)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setKerning(false);
    const QFontMetrics metrics(font);
    const QString text = MessageText();
    for (auto _ : state) {
        int sum = 0;
        for (int i = 1; i <= text.size(); ++i)
            sum += metrics.horizontalAdvance(text.left(i));
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(CopyStripToFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PainterStripToFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ShiftFrameInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(PainterShiftFrameInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeasurePrefixes, Terminal6, "Terminal", 6, MessageText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeasurePrefixes, Terminal6Mixed, "Terminal", 6, MixedText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeasurePrefixes, Terminal6Shaped, "Terminal", 6, ShapedText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeasurePrefixes, System8, "System", 8, MessageText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawText, Ascii, MessageText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawText, Mixed, MixedText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawText, Shaped, ShapedText)->Unit(benchmark::kMicrosecond);
BENCHMARK(QtMeasurePrefixes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    bench::StartHeadless();
    QGuiApplication app(argc, argv);
    return bench::Run(argc, argv, 5, [](const bench::Results& results) {
        std::printf("ours against the peer, processor time (below 1 is faster):\n");
        const auto ratio = [&](const char* label, const char* ours, const char* peer) {
            bench::PrintRatio(label, results.CpuSeconds(ours), results.CpuSeconds(peer));
        };
        ratio("strip window to 24-bit frame vs QPainter", "CopyStripToFrame", "PainterStripToFrame");
        ratio("frame shifted over itself vs QPainter", "ShiftFrameInPlace", "PainterShiftFrameInPlace");
        ratio("every prefix, Terminal 6pt vs QFontMetrics", "MeasurePrefixes/Terminal6", "QtMeasurePrefixes");
        ratio("every prefix, System 8pt vs QFontMetrics", "MeasurePrefixes/System8", "QtMeasurePrefixes");
        ratio("every prefix, mixed scripts vs ASCII", "MeasurePrefixes/Terminal6Mixed", "MeasurePrefixes/Terminal6");
        ratio("whole text drawn, mixed scripts vs ASCII", "DrawText/Mixed", "DrawText/Ascii");
        ratio("every prefix, shaped scripts vs ASCII (goal: below 3)", "MeasurePrefixes/Terminal6Shaped",
              "MeasurePrefixes/Terminal6");
        ratio("whole text drawn, shaped scripts vs ASCII (goal: below 3)", "DrawText/Shaped", "DrawText/Ascii");
    });
}
