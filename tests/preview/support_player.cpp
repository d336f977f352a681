/*
 * Builds small animated images for the player tests and provides the clocks and the recorder that
 * playback is observed with. MakeLoop gives each frame its colour from LoopColor, and LoopFrameOf
 * turns a pixel of the cached picture back into a frame index, which is how Recorder can log what
 * was drawn. Both clocks keep their logs under a mutex, so a test can read them while another
 * thread is waiting on the clock.
 */
#include "support_player.h"

#include "preview/GIFPainter.h"
#include "uithread/HandOver.h"
#include "uithread/UiThread.h"

#include <QCoreApplication>

#include <algorithm>

#include <cstring>
#include <thread>

std::unique_ptr<gif::TGIFImage> MakeAnimation(int width, int height, const std::vector<FrameSpec>& frames,
                                         std::optional<int> loopCount, int loopFrame)
{
    auto image = std::make_unique<gif::TGIFImage>();
    image->SetScreenWidth(width);
    image->SetScreenHeight(height);
    for (size_t i = 0; i < frames.size(); ++i) {
        const FrameSpec& wanted = frames[i];
        auto frame = std::make_unique<gif::TGIFSubImage>(*image);
        if (!wanted.empty) {
            const surface::Rect b = wanted.bounds.IsEmpty() ? surface::Rect{0, 0, width, height} : wanted.bounds;
            frame->SetLeft(b.left);
            frame->SetTop(b.top);
            frame->SetWidth(b.Width());
            frame->SetHeight(b.Height());
            frame->ColorMap().Add(wanted.color);
            frame->ColorMap().Add(surface::Color{1, 2, 3});  // index 1: the transparent colour
            // Index 0 is wanted.color, the first colour added, so zeroing the pixels fills the
            // frame with it. The bounds have to be set before this, as they give the frame its
            // pixels.
            std::memset(frame->Data(), 0, frame->DataSize());
            if (wanted.transparentAt)
                for (int y = 0; y < b.Height(); ++y)
                    frame->SetPixel(*wanted.transparentAt, y, 1);
        }
        if (loopCount && int(i) == loopFrame) {
            auto loop = std::make_unique<gif::TGIFAppExtNSLoop>(*frame);
            loop->SetLoopCount(uint16_t(*loopCount));
            frame->AddExtension(std::move(loop));
        }
        // Without a delay there is no control extension: the disposal is ignored and a
        // transparentAt column stays visible in the colour 1, 2, 3.
        if (wanted.delay) {
            auto control = std::make_unique<gif::TGIFGraphicControlExtension>(*frame);
            control->SetDelayTime(*wanted.delay);
            control->SetDisposal(wanted.disposal);
            if (wanted.transparentAt) {
                control->SetTransparentColorIndex(1);
                control->SetTransparentFlag(true);
            }
            frame->AddExtension(std::move(control));
        }
        image->AppendFrame(std::move(frame));
    }
    return image;
}

surface::Color LoopColor(int i)
{
    return surface::Color{uint8_t(40 + 10 * i), uint8_t(200 - 5 * i), uint8_t(7 * i)};
}

int LoopFrameOf(surface::Color c)
{
    // Only the first 20 colours are searched, so a MakeLoop frame with index 20 or more gives -1
    // and Recorder logs no "drawn" for it.
    for (int i = 0; i < 20; ++i)
        if (LoopColor(i) == c)
            return i;
    return -1;
}

std::unique_ptr<gif::TGIFImage> MakeLoop(int frameCount, int delay, int width, int height)
{
    std::vector<FrameSpec> frames;
    for (int i = 0; i < frameCount; ++i)
        frames.push_back({LoopColor(i), delay});
    return MakeAnimation(width, height, frames, 0);
}

Recorder::Recorder(gif::TGIFImage& image)
{
    auto named = [this](const char* name) {
        return [this, name](const gif::PaintEvent& event) { Add(name + (" " + std::to_string(event.frame))); };
    };
    image.OnStartPaint = [this](const gif::PaintEvent&) { Add("start"); };
    image.OnFramePaint = [this](const gif::PaintEvent& event) {
        framePaints_.push_back(event.frame);
        Add("frame " + std::to_string(event.frame));
    };
    image.OnAfterPaint = named("after");
    image.OnLoop = [this](const gif::PaintEvent&) { Add("loop"); };
    image.OnEndPaint = named("end");
    image.OnChange = [this, &image] {
        const surface::Bitmap* picture = image.CachedBitmap();
        if (picture && !picture->IsEmpty() && LoopFrameOf(picture->Pixel(0, 0)) >= 0)
            Add("drawn " + std::to_string(LoopFrameOf(picture->Pixel(0, 0))));
    };
}

int Recorder::Count(const std::string& event) const
{
    return int(std::count(events_.begin(), events_.end(), event));
}

void Recorder::Add(const std::string& event)
{
    if (!uithread::OnUiThread())
        ++offUi_;
    events_.push_back(event);
}

uint32_t FakeClock::Milliseconds()
{
    std::lock_guard guard(lock_);
    return now_;
}

bool FakeClock::Wait(preview::WakeUpEvent& event, std::optional<int> ms)
{
    {
        // The lock covers only the log. Advance below takes the same non-recursive mutex, and
        // holding it through a wait without limit would block Waits and Milliseconds as well.
        std::lock_guard guard(lock_);
        waits_.push_back(ms);
    }
    if (!ms)
        return event.Wait(std::nullopt);
    // An event that is already set wins over the time limit and leaves the time as it was.
    // Otherwise a 60 ms wait begun at 1000 returns at once with the clock at 1060.
    if (event.Wait(0))
        return true;
    Advance(uint32_t(*ms));
    return false;
}

void FakeClock::Advance(uint32_t ms)
{
    std::lock_guard guard(lock_);
    now_ += ms;
}

std::vector<std::optional<int>> FakeClock::Waits()
{
    std::lock_guard guard(lock_);
    return waits_;
}

uint32_t RecordingClock::Milliseconds()
{
    return system_->Milliseconds();
}

bool RecordingClock::Wait(preview::WakeUpEvent& event, std::optional<int> ms)
{
    {
        // Counted before the wait, so WaitsStarted includes one that is still blocked, while
        // outcomes_ grows only when a wait has ended.
        std::lock_guard guard(lock_);
        ++started_;
    }
    const bool woken = system_->Wait(event, ms);
    std::lock_guard guard(lock_);
    outcomes_.push_back(woken);
    return woken;
}

int RecordingClock::WaitsStarted()
{
    std::lock_guard guard(lock_);
    return started_;
}

std::vector<bool> RecordingClock::WaitOutcomes()
{
    std::lock_guard guard(lock_);
    return outcomes_;
}

QImage Canvas(int width, int height, QRgb fill)
{
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(fill);
    return canvas;
}

surface::Color PixelAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return surface::Color{uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))};
}
