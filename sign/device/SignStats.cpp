/*
 * Measures a GIF image without producing a file: it adds up the frame delays, then runs the
 * image's own encoder into a stream that only counts. Both MeasureSign overloads go through
 * Measure. A refused write surfaces as a WriteError and becomes an empty result, while a
 * WriteError without a refusal goes on to the caller.
 */
#include "sign/device/SignStats.h"

#include "gif/GIFImage.h"
#include "gif/Stream.h"

#include <algorithm>

namespace sign {
namespace {

// Counts the bytes of a write and keeps none of them. Once proceed says no it takes no more,
// so the writer ends the way it does on a full disk, through the cleanup it already has.
class ByteCounter : public gif::OutputStream {
public:
    // Null means no write is refused. The function is borrowed, so it must outlive the counter.
    explicit ByteCounter(const std::function<bool()>* proceed) : proceed_(proceed) {}

    size_t Write(const void*, size_t count) override
    {
        if (proceed_ && !(*proceed_)()) {
            refused_ = true;
            return 0;
        }
        bytes_ += count;
        return count;
    }
    uint64_t Bytes() const { return bytes_; }
    bool Refused() const { return refused_; }

private:
    const std::function<bool()>* proceed_;
    uint64_t bytes_ = 0;
    bool refused_ = false;
};

std::optional<SignStats> Measure(gif::TGIFImage& image, surface::Color signColor, const std::function<bool()>* proceed)
{
    SignStats stats;
    stats.frames = image.FrameCount();
    stats.width = image.ScreenWidth();
    stats.height = image.ScreenHeight();
    for (int i = 0; i < stats.frames; ++i) {
        const gif::TGIFGraphicControlExtension* control = image.FrameAt(i).ControlExtension();
        const int delay = control ? control->DelayTime() : 0;
        stats.duration += delay;
        // The first frame sets the value, since the initial 0 would win every comparison. Delays
        // 10, 4 and 7 give a duration of 21 and a shortest delay of 4.
        if (stats.frames > 1)
            stats.shortestDelay = i == 0 ? delay : std::min(stats.shortestDelay, delay);
    }
    ByteCounter counter(proceed);
    try {
        image.SaveToStream(counter, signColor);
    } catch (const gif::WriteError&) {
        if (counter.Refused())
            return std::nullopt;
        throw;
    }
    stats.bytes = counter.Bytes();
    return stats;
}

} // namespace

SignStats MeasureSign(gif::TGIFImage& image, surface::Color signColor)
{
    // Without a proceed function nothing can be refused, so the result holds a value or an
    // exception leaves.
    return *Measure(image, signColor, nullptr);
}

std::optional<SignStats> MeasureSign(gif::TGIFImage& image, surface::Color signColor,
                                     const std::function<bool()>& proceed)
{
    return Measure(image, signColor, &proceed);
}

QString FormatStats(const SignStats& stats)
{
    // A duration of 250 hundredths prints as 2.50.
    return QStringLiteral("frames %1, duration %2 s, bytes %3")
        .arg(stats.frames)
        .arg(double(stats.duration) / 100.0, 0, 'f', 2)
        .arg(stats.bytes);
}

} // namespace sign
