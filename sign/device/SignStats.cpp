#include "sign/device/SignStats.h"

#include "gif/GIFImage.h"

#include <algorithm>

namespace sign {
namespace {

// Counts the bytes of a write and keeps none of them.
class ByteCounter : public gif::OutputStream {
public:
    size_t Write(const void*, size_t count) override
    {
        bytes_ += count;
        return count;
    }
    uint64_t Bytes() const { return bytes_; }

private:
    uint64_t bytes_ = 0;
};

} // namespace

SignStats MeasureSign(gif::TGIFImage& image, surface::Color signColor)
{
    SignStats stats;
    stats.frames = image.FrameCount();
    stats.width = image.ScreenWidth();
    stats.height = image.ScreenHeight();
    for (int i = 0; i < stats.frames; ++i) {
        const gif::TGIFGraphicControlExtension* control = image.FrameAt(i).ControlExtension();
        const int delay = control ? control->DelayTime() : 0;
        stats.duration += delay;
        if (stats.frames > 1)
            stats.shortestDelay = i == 0 ? delay : std::min(stats.shortestDelay, delay);
    }
    ByteCounter counter;
    image.SaveToStream(counter, signColor);
    stats.bytes = counter.Bytes();
    return stats;
}

QString FormatStats(const SignStats& stats)
{
    return QStringLiteral("frames %1, duration %2 s, bytes %3")
        .arg(stats.frames)
        .arg(double(stats.duration) / 100.0, 0, 'f', 2)
        .arg(stats.bytes);
}

} // namespace sign
