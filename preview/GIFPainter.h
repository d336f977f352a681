#pragma once
#include "gif/GIFImage.h"
#include "preview/FrameTiming.h"
#include "preview/PlayerClock.h"
#include "preview/WakeUpEvent.h"
#include "surface/Bitmap.h"
#include "surface/Geometry.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace preview {

// Raised when a player's thread cannot be started (the system is out of threads or memory).
// The player is gone by then: it has left the painter list, so nothing waits for it.
class PlayerStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts a player's thread at the given priority; false when the system could not start it.
// Tests pass one that fails.
using ThreadStart = std::function<bool(QThread& thread, QThread::Priority priority)>;
bool StartThread(QThread& thread, QThread::Priority priority);
QThread::Priority ToQThreadPriority(gif::ThreadPriority priority);

// Plays an animated image into its cached picture. The player's thread only waits out the
// delays, builds the next frame's picture and drops the previous one; every frame drawing and
// every notification is handed over to the user-interface thread, which the thread waits for,
// and none is run once a stop has been asked for. Each player runs on a thread of its own,
// whatever PaintFlags bit 0 says.
class TGIFPainter final : public gif::PainterBase {
public:
    // Starts a player for `image` that draws into `target` (the image's cached picture, whole
    // area): lists it in the image's painter list as its draw painter and resumes its thread,
    // which keeps the player alive until its end has run on the user-interface thread. The
    // player copies the image's PaintFlags, SpeedPercent, PainterPriority and paint
    // notifications now; later changes there do not reach it. The reference stays valid while
    // the player is in the painter list. Throws PlayerStartError when `start` cannot start the
    // thread. UI thread, painter lock not held.
    static TGIFPainter& Start(gif::TGIFImage& image, surface::Bitmap& target, std::shared_ptr<PlayerClock> clock,
                              const ThreadStart& start = StartThread);

    ~TGIFPainter() override;
    TGIFPainter(const TGIFPainter&) = delete;
    TGIFPainter& operator=(const TGIFPainter&) = delete;

    // Index of the frame being played, from 0; -1 before the run and after it. During
    // OnFramePaint it is the frame about to be drawn.
    int ActiveFrame() const { return activeFrame_; }
    // A frame has been drawn.
    bool Started() const { return started_; }
    bool Terminated() const { return terminated_; }

    // Marks the player terminated and wakes it out of its wait. Never waits.
    void RequestStop() override;
    bool IsBackground() const override { return true; }
    void ForgetImage() override { image_ = nullptr; }

private:
    TGIFPainter(gif::TGIFImage& image, surface::Bitmap& target, std::shared_ptr<PlayerClock> clock);

    void Execute();
    void PlayPasses();
    void PlayFrame(gif::TGIFSubImage& frame, int& passesLeft, int& restartFrame, bool& loopSeen);
    void WaitBefore(gif::TGIFSubImage& frame);
    void DrawFrame(gif::TGIFSubImage& frame);
    void DrawPicture(surface::Bitmap& into, const surface::Rect& area, gif::TGIFSubImage& frame);
    void RestoreArea(const gif::TGIFSubImage& frame);
    // The buffers' whole area: the target rectangle's size at (0, 0).
    surface::Rect BufferRect() const;
    // Runs `call` on the UI thread unless the player is terminated by then.
    void OnUiThread(const std::function<void()>& call);
    void Notify(const gif::PaintNotification& notification);
    // Player end, on the UI thread: leaves the painter list and frees the buffers.
    void End();

    gif::TGIFImage* image_;                // cleared when the image goes first; not owned
    surface::Bitmap* target_;         // the image's cached picture; not owned
    const surface::Rect targetRect_;  // its whole area
    const uint16_t flags_;            // PaintFlags at creation
    const int speed_;                 // SpeedPercent at creation
    const QThread::Priority priority_;
    const std::shared_ptr<PlayerClock> clock_;
    const gif::PaintNotification onStartPaint_, onFramePaint_, onAfterPaint_, onLoop_, onEndPaint_;

    std::atomic<int> activeFrame_{-1};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> started_{false};
    int disposal_ = 1;           // of the frame being drawn, 0..7
    int previousDisposal_ = 1;   // of the frame before
    int delay_ = 0;              // units of the frame before; 0 before the first frame of a run
    FrameTimer timer_;
    WakeUpEvent wakeUp_;
    std::exception_ptr pendingError_;  // what ended the run early

    // All of the target rectangle's size; the work buffer holds the picture between frames,
    // the spare one the frame drawn over it for restore-to-previous, the background copy what
    // lay under the image.
    std::unique_ptr<surface::Bitmap> work_, spare_, background_;

    std::unique_ptr<QThread> thread_;
};

} // namespace preview
