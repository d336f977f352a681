/*
 * Looks after what belongs to a GIF as a whole: screen size, frame list, cached whole-image
 * picture and the players painting it. Changing the screen size or appending frames runs in one
 * order: check, alter, ask the draw painter to stop, drop the cached picture, signal the change.
 * The player list and the draw painter reference share painterLock_, which is released before
 * waiting so that a player can take itself off the list. Waiting polls that list and, on the UI
 * thread, serves hand-overs meanwhile, as a player blocked in one could not end.
 */
#include "gif/GIFImage.h"

#include "gif/color/ColorMapOptimizer.h"
#include "uithread/HandOver.h"
#include "uithread/UiThread.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <thread>

namespace gif {

namespace {

// Lets the players waited for finish: they may be blocked handing a call to this thread.
void ServeAndYield()
{
    if (uithread::OnUiThread())
        uithread::ServePendingHandOvers();
    std::this_thread::yield();
}

} // namespace

bool PaletteDisplay()
{
    static const bool paletteDisplay = [] {
        // The static keeps its first answer, so false found without a GUI application stays for
        // the rest of the run.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
            return false;
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr && screen->depth() <= 8;
    }();
    return paletteDisplay;
}

TGIFImage::TGIFImage() : header_(*this), frames_(*this)
{
    PaletteDisplay();  // worked out on the thread that creates images, the UI thread
    ClearImage();
}

TGIFImage::~TGIFImage()
{
    StopPainters();
    {
        std::lock_guard lock(painterLock_);
        // The lock is held across ForgetImage and is not recursive, so an override must not call
        // back into RemovePainter or another method that takes it.
        for (PainterBase* painter : painters_)
            painter->ForgetImage();
        painters_.clear();
        drawPainter_ = nullptr;
    }
    ClearImage();
}

void TGIFImage::ClearImage()
{
    StopPainters();
    // The players have to be stopped first, because this destroys the frames they draw. The cached
    // picture is gone by then too, so GlobalColorMapChanged finds none and signals nothing.
    frames_.Clear();
    GlobalColorMap().Clear();
    header_.Descriptor().ScreenWidth = 0;
    header_.Descriptor().ScreenHeight = 0;
    globalPalette_.reset();
}

void TGIFImage::SetScreenWidth(int value)
{
    // Every frame is checked before anything changes, so a throw leaves the image as it was. A
    // frame at Left 10 with Width 30 allows 40 but refuses 39.
    for (const auto& frame : frames_)
        if (frame->Left() + frame->Width() > value)
            throw GIFException("Image width too small for contained frames");
    if (value == ScreenWidth())
        return;
    header_.Descriptor().ScreenWidth = uint16_t(value);
    RequestDrawPainterStop();
    DropCachedBitmap();
    Changed();
}

void TGIFImage::SetScreenHeight(int value)
{
    for (const auto& frame : frames_)
        if (frame->Top() + frame->Height() > value)
            throw GIFException("Image height too small for contained frames");
    if (value == ScreenHeight())
        return;
    header_.Descriptor().ScreenHeight = uint16_t(value);
    RequestDrawPainterStop();
    DropCachedBitmap();
    Changed();
}

int TGIFImage::AppendFrame(surface::Bitmap& bitmap)
{
    auto frame = std::make_unique<TGIFSubImage>(*this);
    frame->LoadFromBitmap(bitmap);
    return AppendFrame(std::move(frame));
}

int TGIFImage::AppendFrame(const surface::Bitmap& bitmap, const surface::Rect& area)
{
    auto frame = std::make_unique<TGIFSubImage>(*this);
    frame->LoadFromBitmap(bitmap, area);
    return AppendFrame(std::move(frame));
}

int TGIFImage::AppendFrame(std::unique_ptr<TGIFSubImage> frame)
{
    if (!frame)
        throw GIFException("Object type not supported for operation");
    const int index = frames_.Add(std::move(frame));
    RequestDrawPainterStop();
    DropCachedBitmap();
    Changed();
    return index;
}

void TGIFImage::AppendFrames(std::vector<std::unique_ptr<TGIFSubImage>> frames)
{
    // Checked before the first move, so one null entry refuses the whole batch instead of leaving
    // part of it appended.
    if (std::any_of(frames.begin(), frames.end(), [](const auto& frame) { return !frame; }))
        throw GIFException("Object type not supported for operation");
    if (frames.empty())
        return;
    for (auto& frame : frames)
        frames_.Add(std::move(frame));
    RequestDrawPainterStop();
    DropCachedBitmap();
    Changed();
}

int TGIFImage::PixelDepth() const
{
    int depth = BitsForColorCount(GlobalColorMap().Count());
    for (const auto& frame : frames_)
        depth = std::max(depth, BitsForColorCount(frame->ColorMap().Count()));
    return depth;
}

int TGIFImage::ColorResolution() const
{
    int resolution = BitsForColorCount(GlobalColorMap().Count()) - 1;
    for (const auto& frame : frames_)
        resolution = std::max(resolution, BitsForColorCount(frame->ColorMap().Count()) - 1);
    return resolution;
}

void TGIFImage::UnifyColorMaps()
{
    StopPainters();
    // Players without a thread of their own stay listed; none may join while the maps change.
    std::lock_guard lock(painterLock_);
    // Optimize runs with the painter lock held, so nothing it calls may take that lock again.
    // StopPainters has already dropped the cached picture, which keeps GlobalColorMapChanged from
    // calling OnChange under the lock.
    TColorMapOptimizer(*this).Optimize();
}

void TGIFImage::GlobalColorMapChanged()
{
    globalPalette_.reset();
    if (cachedBitmap_) {
        DropCachedBitmap();
        Changed();
    }
}

void TGIFImage::ReportWarning(const QString& text) const
{
    if (OnWarning)
        OnWarning(text);
}

void TGIFImage::Changed()
{
    if (OnChange)
        OnChange();
}

surface::Bitmap& TGIFImage::EnsureCachedBitmap()
{
    if (!cachedBitmap_) {
        // Palette() can throw, so it is asked before the picture exists; a failure then leaves no
        // picture without its palette.
        auto palette = Palette();
        cachedBitmap_ = std::make_unique<surface::Bitmap>(ScreenWidth(), ScreenHeight());
        cachedBitmapPalette_ = std::move(palette);
        // Set after construction, so creating the picture signals no change, while later drawing
        // into it does.
        cachedBitmap_->SetOnChange([this] { Changed(); });
    }
    return *cachedBitmap_;
}

void TGIFImage::DropCachedBitmap()
{
    cachedBitmap_.reset();
    cachedBitmapPalette_.reset();
}

void TGIFImage::AddPainter(PainterBase& painter)
{
    std::lock_guard lock(painterLock_);
    painters_.push_back(&painter);
    drawPainter_ = &painter;
}

void TGIFImage::RemovePainter(const PainterBase& painter)
{
    std::lock_guard lock(painterLock_);
    std::erase(painters_, &painter);
    // An older player that ends must not clear the reference to a newer one, hence the comparison.
    if (drawPainter_ == &painter)
        drawPainter_ = nullptr;
}

bool TGIFImage::HasPainter(const PainterBase& painter) const
{
    std::lock_guard lock(painterLock_);
    // Compares addresses and never looks into the player, so it also works for one that has
    // already ended.
    return std::find(painters_.begin(), painters_.end(), &painter) != painters_.end();
}

int TGIFImage::PainterCount() const
{
    std::lock_guard lock(painterLock_);
    return int(painters_.size());
}

const PainterBase* TGIFImage::DrawPainter() const
{
    std::lock_guard lock(painterLock_);
    return drawPainter_;
}

void TGIFImage::StopPainters()
{
    // The request is repeated each round, which also reaches a player added during the wait.
    // Players without a thread of their own are asked but not waited for. A background player must
    // not call this on its own thread: it would wait for its own removal.
    for (;;) {
        bool background = false;
        {
            std::lock_guard lock(painterLock_);
            for (PainterBase* painter : painters_) {
                painter->RequestStop();
                background = background || painter->IsBackground();
            }
        }
        if (!background)
            break;
        ServeAndYield();
    }
    DropCachedBitmap();
}

void TGIFImage::StopDrawPainter()
{
    PainterBase* painter;
    bool background = false;
    {
        std::lock_guard lock(painterLock_);
        painter = drawPainter_;
        if (painter) {
            painter->RequestStop();
            // Read under the lock, because once that is released the player may end; from then on
            // only its address is used.
            background = painter->IsBackground();
        }
    }
    if (background)
        WaitForPainter(*painter);
    DropCachedBitmap();
}

void TGIFImage::RequestDrawPainterStop()
{
    std::lock_guard lock(painterLock_);
    if (drawPainter_)
        drawPainter_->RequestStop();
}

void TGIFImage::WaitForPainter(const PainterBase& painter)
{
    while (HasPainter(painter))
        ServeAndYield();
}

} // namespace gif
