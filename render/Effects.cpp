#include "render/Effects.h"

#include "gif/GIFImage.h"
#include "gif/IndexedCutter.h"
#include "gif/TwoThreads.h"
#include "render/Stamp.h"
#include "render/WriteText.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace render {
namespace {

using surface::Rect;

constexpr int HoldDelay = 100;       // a complete piece stays one second
constexpr int FlashDelay = 25;       // each half of a flash
constexpr int VerticalFactor = 4;    // one row of vertical movement lasts four times the delay

void AppendStamped(EffectState& s, int64_t delay)
{
    s.image.AppendFrame(s.frame);
    StampFrame(s.image, delay);
}

void HoldLastFrame(gif::TGIFImage& image)
{
    image.FrameAt(image.FrameCount() - 1).ControlExtension()->SetDelayTime(HoldDelay);
}

// The piece's picture is the strip's frame rectangle.
void DrawPiece(EffectState& s, const QString& piece)
{
    WriteText(s.strip, s.frameRect, s.y, piece, s.shift8);
}

void ShowPiece(EffectState& s)
{
    s.frame.CopyRect(s.frameRect, s.strip, s.frameRect);
}

// Rotate's frames from an indexed strip: each is the strip's window as it is, straight into the
// frame's pixels. Frame k depends on nothing but the strip and k, so a long scroll is cut on two
// threads, and the image then takes the frames in order.
void RotateIndexedStrip(EffectState& s, int64_t delay)
{
    const int count = (s.strip.Width() - s.source.right) / s.step + 1;
    const bool firstOfImage = s.image.Empty();
    const gif::IndexedCutter cutter(s.strip, s.source.top, s.source.bottom);
    std::vector<std::unique_ptr<gif::TGIFSubImage>> frames(static_cast<size_t>(count));
    // Every frame's pixel buffer at once, under one lock of the store.
    std::vector<std::shared_ptr<uint8_t[]>> pixels(frames.size());
    s.image.FramePixels().Take(size_t(s.source.Width()) * size_t(s.source.Height()), pixels);
    const bool large = int64_t(count) * s.frameRect.Width() * s.frameRect.Height() >= gif::TwoThreadsFromPixels;
    gif::SplitInTwo(frames.size(), large, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            auto frame = std::make_unique<gif::TGIFSubImage>(s.image);
            cutter.Cut(*frame, s.source.Translated(int(k) * s.step, 0), std::move(pixels[k]));
            StampFrame(*frame, delay, firstOfImage && k == 0);
            frames[k] = std::move(frame);
        }
    });
    s.image.AppendFrames(std::move(frames));
    s.source = s.source.Translated(count * s.step, 0);
}

void RotateStrip(EffectState& s)
{
    const int64_t delay = int64_t(s.delay) * s.step;
    if (s.source.right > s.strip.Width())
        return;
    if (s.strip.PixelFormatOf() == surface::PixelFormat::Bits8) {
        RotateIndexedStrip(s, delay);
        return;
    }
    while (s.source.right <= s.strip.Width()) {
        s.frame.CopyRect(s.frameRect, s.strip, s.source);
        AppendStamped(s, delay);
        s.source = s.source.Translated(s.step, 0);
    }
}

void HoldPieces(EffectState& s)
{
    for (const QString& piece : s.pieces) {
        DrawPiece(s, piece);
        ShowPiece(s);
        AppendStamped(s, HoldDelay);
    }
}

void FlashPieces(EffectState& s)
{
    s.frame.SetBrushColor(surface::Black);
    for (const QString& piece : s.pieces) {
        DrawPiece(s, piece);
        for (int blink = 0; blink < 2; ++blink) {
            ShowPiece(s);
            AppendStamped(s, FlashDelay);
            s.frame.FillRect(s.frameRect);
            AppendStamped(s, FlashDelay);
        }
    }
}

void WipePieces(EffectState& s)
{
    const int w = s.frameRect.Width(), h = s.frameRect.Height();
    Rect first;
    int dx = 0, dy = 0;
    int64_t delay = s.delay;
    switch (s.effect) {
    case WipeLeft: first = {w - 1, 0, w, h}, dx = -1; break;
    case WipeRight: first = {0, 0, 1, h}, dx = 1; break;
    case WipeUp: first = {0, h - 1, w, h}, dy = -1, delay *= VerticalFactor; break;
    default: first = {0, 0, w, 1}, dy = 1, delay *= VerticalFactor; break;
    }
    for (const QString& piece : s.pieces) {
        DrawPiece(s, piece);
        for (Rect slice = first; slice.left >= 0 && slice.left < w && slice.top >= 0 && slice.top < h;
             slice = slice.Translated(dx, dy)) {
            s.frame.CopyRect(slice, s.strip, slice);
            AppendStamped(s, delay);
        }
        HoldLastFrame(s.image);
    }
}

Rect Intersected(const Rect& a, const Rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Movement toward 0 from pos by at most |d|: the last move of a roll stops with the piece in
// place even when the step does not divide the sign's width.
int Approach(int pos, int d)
{
    return d < 0 ? std::max(d, -pos) : std::min(d, -pos);
}

void RollPieces(EffectState& s)
{
    const int w = s.frameRect.Width(), h = s.frameRect.Height();
    int startX = 0, startY = 0, dx = 0, dy = 0;
    int64_t delay = s.delay;
    switch (s.effect) {
    case RollLeft: startX = w, dx = -s.step, delay *= s.step; break;
    case RollRight: startX = -w, dx = s.step, delay *= s.step; break;
    case RollUp: startY = h, dy = -1, delay *= VerticalFactor; break;
    default: startY = -h, dy = 1, delay *= VerticalFactor; break;
    }
    for (const QString& piece : s.pieces) {
        DrawPiece(s, piece);
        int x = startX, y = startY;
        while (x != 0 || y != 0) {
            const int mx = Approach(x, dx), my = Approach(y, dy);
            x += mx;
            y += my;
            // The previous picture moves with the piece and fills exactly what the piece leaves
            // uncovered, so only that part is shifted: each frame copies W x H pixels once.
            const Rect kept = Intersected(s.frameRect, s.frameRect.Translated(x - startX, y - startY));
            s.frame.CopyRect(kept, s.frame, kept.Translated(-mx, -my));
            s.frame.CopyRect(s.frameRect.Translated(x, y), s.strip, s.frameRect);
            AppendStamped(s, delay);
        }
        HoldLastFrame(s.image);
    }
}

} // namespace

int64_t EffectFrameCount(int effect, int width, int height, int textWidth, int pieceCount, int step)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int64_t pieces = pieceCount;
    switch (effect) {
    case Rotate: return (int64_t(textWidth) + width) / step + 1;  // the window's right edge: W .. TW + 2W
    case Hold: return pieces;
    case Flash: return 4 * pieces;
    case WipeLeft:
    case WipeRight: return pieces * width;
    case WipeUp:
    case WipeDown:
    case RollUp:
    case RollDown: return pieces * height;
    case RollLeft:
    case RollRight: return pieces * ((width + step - 1) / step);
    default: return 0;
    }
}

void AppendEffectFrames(EffectState& s)
{
    if (s.frameRect.IsEmpty())
        return;
    switch (s.effect) {
    case Rotate: RotateStrip(s); break;
    case Hold: HoldPieces(s); break;
    case Flash: FlashPieces(s); break;
    case WipeLeft:
    case WipeRight:
    case WipeUp:
    case WipeDown: WipePieces(s); break;
    case RollLeft:
    case RollRight:
    case RollUp:
    case RollDown: RollPieces(s); break;
    default: break;
    }
}

} // namespace render
