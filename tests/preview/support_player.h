#pragma once
// Shared helpers of the player tests: small animations built frame by frame, a clock the test
// drives, and a pump that serves the player's hand-overs until something has happened.
#include "gif/GIFImage.h"
#include "support/PumpUntil.h"
#include "preview/PlayerClock.h"
#include "surface/Geometry.h"

#include <QImage>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct FrameSpec {
    surface::Color color = {};                  // every pixel of the frame
    std::optional<int> delay = std::nullopt;    // control extension with this delay; none: no extension
    int disposal = 0;                           // of the control extension
    surface::Rect bounds = {};                  // empty: the whole screen
    std::optional<int> transparentAt = std::nullopt;  // x of a column made of the transparent colour
    bool empty = false;                         // a frame without pixels
};

// An image of width x height with one frame per FrameSpec (each with its own colour map), and the
// looping extension on frame `loopFrame` when a loop count is given.
std::unique_ptr<gif::TGIFImage> MakeAnimation(int width, int height, const std::vector<FrameSpec>& frames,
                                         std::optional<int> loopCount, int loopFrame = 0);
// N full frames of distinct colours, all with one delay, looping for ever.
std::unique_ptr<gif::TGIFImage> MakeLoop(int frameCount, int delay, int width = 4, int height = 2);
// Colour of frame i in MakeLoop.
surface::Color LoopColor(int i);
// Index of the MakeLoop frame of that colour, or -1.
int LoopFrameOf(surface::Color c);

// A clock that only moves when told to, or by the waits it is asked for; records every wait.
// A wait ends at once, signalled when the event was set, else by advancing the time; a wait
// without limit blocks until the event is set.
class FakeClock final : public preview::PlayerClock {
public:
    explicit FakeClock(uint32_t start = 1000) : now_(start) {}
    uint32_t Milliseconds() override;
    bool Wait(preview::WakeUpEvent& event, std::optional<int> ms) override;

    void Advance(uint32_t ms);
    // The waits asked for so far, in ms (none: without limit).
    std::vector<std::optional<int>> Waits();

private:
    std::mutex lock_;
    uint32_t now_;
    std::vector<std::optional<int>> waits_;
};

// The machine's clock with real waits, recording whether each wait was ended by the event.
class RecordingClock final : public preview::PlayerClock {
public:
    uint32_t Milliseconds() override;
    bool Wait(preview::WakeUpEvent& event, std::optional<int> ms) override;

    int WaitsStarted();
    std::vector<bool> WaitOutcomes();  // true: ended by the event

private:
    std::shared_ptr<preview::PlayerClock> system_ = preview::SystemPlayerClock();
    std::mutex lock_;
    int started_ = 0;
    std::vector<bool> outcomes_;
};

// What the player told the image, in order, as seen on the UI thread: "start", "frame k"
// (OnFramePaint, k = ActiveFrame), "drawn k" (a change of the cached picture to the colour of
// MakeLoop frame k), "after k", "loop", "end k".
class Recorder {
public:
    explicit Recorder(gif::TGIFImage& image);

    std::vector<std::string> Events() const { return events_; }
    // The frames OnFramePaint named, in order.
    std::vector<int> FramePaints() const { return framePaints_; }
    int Count(const std::string& event) const;
    // Notifications or changes that ran off the UI thread.
    int OffUiThread() const { return offUi_; }

private:
    void Add(const std::string& event);

    std::vector<std::string> events_;
    std::vector<int> framePaints_;
    int offUi_ = 0;
};

// A canvas to draw the image on.
QImage Canvas(int width, int height, QRgb fill = qRgb(10, 20, 30));
surface::Color PixelAt(const QImage& image, int x, int y);
