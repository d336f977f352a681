// Keystroke to new preview: the time of one build, from the edit's change to the new picture in
// place, on the real window; compared with a memcpy of frames x W x H x 4 bytes measured in the
// same run (the floor of touching every frame's bitmap once), plus the peak memory of the build.
#include "app/CheckBox.h"
#include "app/FontSource.h"
#include "app/MainForm.h"
#include "app/PreviewImage.h"
#include "app/SpinEdit.h"
#include "gif/GIFImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Peak resident memory in kB since the last reset.
long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

QString Message(int length)
{
    const QString words = QStringLiteral("Scrolling text for the sign, panels of eight by eight. ");
    QString text;
    while (text.size() < length)
        text += words;
    return text.left(length);
}

double MemcpyMs(size_t bytes)
{
    std::vector<char> from(bytes, 1), to(bytes);
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        best = std::min(best, Milliseconds(Clock::now() - start));
        from[i] = to[bytes - 1 - i];
    }
    return best;
}

void Measure(app::TMainForm& form, const char* name, int panelsWide, int panelsHigh, int length, bool animate)
{
    form.AnimateCheckBox->setChecked(animate);
    form.WidthEdit->setText(QString::number(panelsWide));
    form.HeightEdit->setText(QString::number(panelsHigh));
    const int repeats = panelsWide * panelsHigh > 4 ? 3 : 50;
    double best = 1e30;
    long peakKb = 0;
    for (int i = 0; i < repeats; ++i) {
        ResetPeak();
        const long before = PeakKilobytes();
        const auto start = Clock::now();
        form.Edit->setText(Message(length - (i % 2)));  // each change is one keystroke's build
        best = std::min(best, Milliseconds(Clock::now() - start));
        peakKb = std::max(peakKb, PeakKilobytes() - before);
    }
    const gif::TGIFImage& picture = *form.Image->Picture();
    const size_t pixels = size_t(picture.FrameCount()) * picture.ScreenWidth() * picture.ScreenHeight();
    const double copy = MemcpyMs(pixels * 4);
    std::printf("%-34s frames %6d  pixels %10zu  build %9.3f ms  memcpy %7.3f ms  ratio %6.1fx  peak %7.1f MB (%.2fx frames*W*H)\n",
                name, picture.FrameCount(), pixels, best, copy, best / copy, peakKb / 1024.0,
                pixels ? peakKb * 1024.0 / double(pixels) : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::TMainForm form(app::FontSource::Installed());
    Measure(form, "4x1 panels, 40 chars, still", 4, 1, 40, false);
    Measure(form, "4x1 panels, 40 chars, Rotate step 1", 4, 1, 40, true);
    Measure(form, "20x5 panels, 1000 chars, Rotate 1", 20, 5, 1000, true);
    return 0;
}
