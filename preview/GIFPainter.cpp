/*
 * Plays an animation on a thread of its own while its drawings and notifications run on the UI
 * thread. Start lists the player, launches the thread and ties the player's lifetime to the end
 * job. Execute then runs passes over the frames: for each it waits out the previous frame's delay,
 * notifies, reads the disposal, draws and notifies again. The disposal state needs no atomics,
 * because the player's thread stands still while a handed-over call reads it. End follows once
 * Execute has returned and takes the player off the image's list.
 */
#include "preview/GIFPainter.h"

#include "preview/FrameRect.h"
#include "uithread/HandOver.h"

#include <QCoreApplication>

#include <stdexcept>
#include <string>
#include <thread>

namespace preview {

namespace {

// Owns the callable it runs, so destroying the thread object also releases what the callable
// captured; the failure path in Start relies on this.
class PlayerThread final : public QThread {
public:
    explicit PlayerThread(std::function<void()> body) : body_(std::move(body)) {}

private:
    void run() override { body_(); }

    std::function<void()> body_;
};

} // namespace

bool StartThread(QThread& thread, QThread::Priority priority)
{
    // Qt only logs a thread it could not create; such a thread neither runs nor has finished.
    thread.start(priority);
    // A short run may already be over here, so a finished thread counts as started too.
    return thread.isRunning() || thread.isFinished();
}

QThread::Priority ToQThreadPriority(gif::ThreadPriority priority)
{
    switch (priority) {
    case gif::ThreadPriority::Idle:
        return QThread::IdlePriority;
    case gif::ThreadPriority::Lowest:
        return QThread::LowestPriority;
    case gif::ThreadPriority::Low:
        return QThread::LowPriority;
    case gif::ThreadPriority::Normal:
        return QThread::NormalPriority;
    case gif::ThreadPriority::High:
        return QThread::HighPriority;
    case gif::ThreadPriority::Highest:
        return QThread::HighestPriority;
    case gif::ThreadPriority::TimeCritical:
        return QThread::TimeCriticalPriority;
    }
    // Reached for a value outside the enumeration. The constructor calls this before Start lists
    // the player, so the error leaves nothing to undo.
    throw std::invalid_argument("Unknown player thread priority " + std::to_string(int(priority)));
}

TGIFPainter& TGIFPainter::Start(gif::TGIFImage& image, surface::Bitmap& target, std::shared_ptr<PlayerClock> clock,
                                const ThreadStart& start)
{
    std::shared_ptr<TGIFPainter> player(new TGIFPainter(image, target, std::move(clock)));
    TGIFPainter& self = *player;
    image.AddPainter(self);
    // The player owns the thread and the thread's body owns the player. Moving the reference out
    // of the body after Execute breaks that cycle; the body must be mutable for it.
    self.thread_ = std::make_unique<PlayerThread>([player]() mutable {
        player->Execute();
        // The end job becomes the last owner, so the player is freed on the UI thread after its
        // end, never here: freeing it waits for this thread.
        uithread::PostToUiThread([owner = std::move(player)] { owner->End(); });
    });
    if (!start(*self.thread_, self.priority_)) {
        // Nothing would ever end this player: take it off the list, and drop the thread, whose
        // body holds a reference; the local one frees the player as the error leaves.
        image.RemovePainter(self);
        self.terminated_ = true;
        self.image_ = nullptr;
        self.thread_.reset();
        throw PlayerStartError(QCoreApplication::translate("preview",
                                                           "The animation cannot be played: the system could not start "
                                                           "a thread for it. The first frame is shown instead.")
                                   .toStdString());
    }
    return self;
}

TGIFPainter::TGIFPainter(gif::TGIFImage& image, surface::Bitmap& target, std::shared_ptr<PlayerClock> clock)
    : image_(&image), target_(&target), targetRect_{0, 0, target.Width(), target.Height()}, flags_(image.PaintFlags),
      speed_(image.SpeedPercent), priority_(ToQThreadPriority(image.PainterPriority)), clock_(std::move(clock)),
      onStartPaint_(image.OnStartPaint), onFramePaint_(image.OnFramePaint), onAfterPaint_(image.OnAfterPaint),
      onLoop_(image.OnLoop), onEndPaint_(image.OnEndPaint), timer_(speed_, 0)
{
    // The extra buffers are made only if some frame, or ClearOnLoop, needs an earlier picture
    // back. Without them DrawFrame draws straight into the target.
    bool restoresBackground = (flags_ & gif::GIFPaint::ClearOnLoop) != 0;
    bool restoresPrevious = false;
    for (int i = 0; i < image.FrameCount(); ++i) {
        if (const gif::TGIFGraphicControlExtension* control = image.FrameAt(i).ControlExtension()) {
            restoresBackground |= control->Disposal() == 2;
            restoresPrevious |= control->Disposal() == 3;
        }
    }
    const int width = targetRect_.Width();
    const int height = targetRect_.Height();
    if (restoresBackground && (flags_ & gif::GIFPaint::Transparent)) {
        background_ = std::make_unique<surface::Bitmap>(width, height);
        background_->CopyRect(BufferRect(), target, targetRect_);
    }
    if (restoresBackground || restoresPrevious) {
        work_ = std::make_unique<surface::Bitmap>(width, height);
        work_->CopyRect(BufferRect(), target, targetRect_);
        spare_ = std::make_unique<surface::Bitmap>(width, height);
    }
}

TGIFPainter::~TGIFPainter()
{
    // Waits before any member goes, since the running body still uses them. The pointer is null
    // after a failed start.
    if (thread_)
        thread_->wait();
}

void TGIFPainter::RequestStop()
{
    // Set before the signal, so that a thread woken out of its wait finds the stop already asked
    // for.
    terminated_ = true;
    wakeUp_.Signal();
    if (priority_ != QThread::NormalPriority && thread_ && thread_->isRunning())
        thread_->setPriority(QThread::NormalPriority);
}

void TGIFPainter::Execute()
{
    try {
        PlayPasses();
    } catch (...) {
        // Kept for End, which reads it only after Execute has returned. Setting terminated_ as
        // well lets waitForFirstFrame give up when the run fails before its first drawing.
        pendingError_ = std::current_exception();
        terminated_ = true;
    }
}

void TGIFPainter::PlayPasses()
{
    activeFrame_ = 0;
    Notify(onStartPaint_);
    // Counts the current pass too. With a loop count of 3 on frame 0, the first pass sets this to
    // 3 and ends with 2 left, so three passes play in all. Without a looping extension the single
    // pass leaves 0, and -1 is never counted down.
    int passesLeft = 1;  // -1: for ever
    int restartFrame = 0;
    bool loopSeen = false;
    delay_ = 0;
    previousDisposal_ = 1;
    timer_ = FrameTimer(speed_, clock_->Milliseconds());

    const bool animate = (flags_ & gif::GIFPaint::Animate) != 0;
    const bool loop = animate && (flags_ & gif::GIFPaint::Loop) != 0;
    while ((passesLeft != 0 || (flags_ & gif::GIFPaint::LoopForever)) && !terminated_) {
        activeFrame_ = restartFrame;
        // False until something has been drawn, so the first pass brings no loop notification.
        if (started_)
            Notify(onLoop_);
        while (activeFrame_ < image_->FrameCount() && !terminated_) {
            gif::TGIFSubImage& frame = image_->FrameAt(activeFrame_);
            if (frame.Empty())
                break;
            PlayFrame(frame, passesLeft, restartFrame, loopSeen);
            if (terminated_ || !animate)
                break;
            ++activeFrame_;
        }
        if (passesLeft > 0)
            --passesLeft;
        if (!loop)
            break;
    }
    // Reset first, so the end notification carries -1.
    activeFrame_ = -1;
    Notify(onEndPaint_);
}

void TGIFPainter::PlayFrame(gif::TGIFSubImage& frame, int& passesLeft, int& restartFrame, bool& loopSeen)
{
    WaitBefore(frame);
    if (terminated_)
        return;
    Notify(onFramePaint_);
    if (terminated_)
        return;

    disposal_ = 1;
    for (const auto& extension : frame.Extensions()) {
        if (auto* looping = dynamic_cast<const gif::TGIFAppExtNSLoop*>(extension.get())) {
            // Only the first looping extension of the run counts. Reading it again on each pass
            // would refill passesLeft, and a finite loop would never end.
            if (!loopSeen) {
                loopSeen = true;
                const bool endless = looping->LoopCount() == 0 || (flags_ & gif::GIFPaint::LoopForever);
                passesLeft = endless ? -1 : looping->LoopCount();
                restartFrame = activeFrame_;
            }
        } else if (auto* control = dynamic_cast<const gif::TGIFGraphicControlExtension*>(extension.get())) {
            disposal_ = control->Disposal();
        }
    }
    OnUiThread([this, &frame] { DrawFrame(frame); });
    // Updated only after the drawing, which still needs the disposal of the frame before.
    previousDisposal_ = disposal_;
    if (terminated_)
        return;

    const gif::TGIFGraphicControlExtension* control = frame.ControlExtension();
    delay_ = PlayedDelay(control ? std::optional<uint16_t>(control->DelayTime()) : std::nullopt);
    Notify(onAfterPaint_);
    if (activeFrame_ > 0)
        image_->FrameAt(activeFrame_ - 1).DropBitmap();
}

void TGIFPainter::WaitBefore(gif::TGIFSubImage& frame)
{
    // PlayedDelay never gives less than MinimumDelay, so this holds only for the first frame of a
    // run, which is shown without a wait. The delay of a pass's last frame is still waited out
    // before the next pass.
    if (delay_ <= 0) {
        std::this_thread::yield();
        return;
    }
    // Built here so that its cost falls into the wait, not onto the UI thread.
    frame.GetBitmap();
    const std::optional<int> wait = timer_.NextWait(delay_, clock_->Milliseconds());
    if (wait && *wait <= 0)
        return;
    if (clock_->Wait(wakeUp_, wait))
        timer_.Woken(clock_->Milliseconds());
}

void TGIFPainter::DrawFrame(gif::TGIFSubImage& frame)
{
    surface::Bitmap* into = work_ ? work_.get() : target_;
    // Chooses the buffer so that work_ never receives a frame of disposal 3. With disposals 1, 3,
    // 1, frame 0 goes to work_ and is copied to the target, frame 1 goes to the target alone, and
    // frame 2 goes to work_, whose copy over the whole target removes frame 1.
    switch (disposal_) {
    case 0:
    case 1:
    case 2:
        break;
    case 3:
        if (previousDisposal_ <= 1) {
            into = target_;  // the work buffer keeps the picture from before this frame
        } else if (previousDisposal_ <= 3) {
            spare_->CopyRect(BufferRect(), *work_, BufferRect());
            into = spare_.get();
        } else {
            return;
        }
        break;
    default:
        return;
    }

    if ((flags_ & gif::GIFPaint::ClearOnLoop) && activeFrame_ == 0)
        RestoreArea(image_->FrameAt(0));
    const surface::Rect rect = into == target_ ? targetRect_ : BufferRect();
    DrawPicture(*into, ScaledFrameRect(*image_, frame, rect), frame);
    if (into != target_)
        target_->CopyRect(targetRect_, *into, rect);
    // Comes after the copy to the target: the frame stays visible for its delay, and the cleared
    // area shows with the next copy.
    if (disposal_ == 2)
        RestoreArea(frame);
    started_ = true;
}

void TGIFPainter::DrawPicture(surface::Bitmap& into, const surface::Rect& area, gif::TGIFSubImage& frame)
{
    const surface::Bitmap* picture = frame.GetBitmap();
    if (!picture)
        return;
    if (frame.Transparent() && frame.Mask() && (flags_ & gif::GIFPaint::Transparent))
        into.MaskedDraw(area, *picture, *frame.Mask());
    else
        into.StretchDraw(area, *picture);
}

void TGIFPainter::RestoreArea(const gif::TGIFSubImage& frame)
{
    // Without a background copy nothing is restored. Where there is one, the constructor has made
    // work_ too, so it needs no check below.
    if (!background_)
        return;
    const surface::Rect area = ScaledFrameRect(*image_, frame, BufferRect());
    work_->CopyRect(area, *background_, area);
}

surface::Rect TGIFPainter::BufferRect() const
{
    return {0, 0, targetRect_.Width(), targetRect_.Height()};
}

void TGIFPainter::OnUiThread(const std::function<void()>& call)
{
    // Checked again on the UI thread, where stops are asked for: a stop that comes while the
    // call waits in the queue still keeps it from running.
    uithread::SendToUiThread([this, &call] {
        if (!terminated_)
            call();
    });
}

void TGIFPainter::Notify(const gif::PaintNotification& notification)
{
    // Testing terminated_ here spares a stopped player the hand-over; OnUiThread tests it again
    // when the call runs.
    if (notification && !terminated_)
        OnUiThread([this, &notification] { notification(gif::PaintEvent{activeFrame_, *target_}); });
}

void TGIFPainter::End()
{
    // Null when ForgetImage was called first; there is then no list to leave and nowhere to report
    // an error.
    if (image_) {
        if (pendingError_) {
            try {
                std::rethrow_exception(pendingError_);
            } catch (const std::exception& error) {
                image_->ReportWarning(QString::fromUtf8(error.what()));
            } catch (...) {
            }
        }
        image_->RemovePainter(*this);
    }
    image_ = nullptr;
    work_.reset();
    spare_.reset();
    background_.reset();
}

} // namespace preview
