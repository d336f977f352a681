#include "preview/LedPicture.h"

#include "gif/GIFColorMap.h"

#include <algorithm>
#include <cstring>

namespace preview {
namespace {

// a * b / c to the nearest whole number, halves up, for the non-negative sizes of a picture.
int Scaled(int a, int b, int c)
{
    return int((2 * int64_t(a) * b + c) / (2 * int64_t(c)));
}

// Dark pixels between the dots of cells this wide: about a fifth of the cell, at least one
// once the cell has room for a dot beside it.
int GapFor(int cell)
{
    return cell <= 1 ? 0 : std::max(1, (cell + 2) / 5);
}

uint32_t Rgb(surface::Color c)
{
    return qRgb(c.r, c.g, c.b);
}

// The smallest cell along an edge that has any pixels; 0 when none has.
int SmallestCell(const std::vector<int>& edges)
{
    int smallest = 0;
    for (size_t i = 1; i < edges.size(); ++i)
        if (const int cell = edges[i] - edges[i - 1]; cell > 0 && (smallest == 0 || cell < smallest))
            smallest = cell;
    return smallest;
}

// How much of each pixel a w x h ellipse covers, 4 x 4 samples a pixel. Dots of two pixels or
// fewer across stay square: no rounder shape fits.
void Ellipse(int w, int h, std::vector<uint8_t>& coverage)
{
    coverage.assign(size_t(w) * size_t(h), 255);
    if (w <= 2 || h <= 2)
        return;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = (px + (sx + 0.5) / 4) / w * 2 - 1;
                    const double dy = (py + (sy + 0.5) / 4) / h * 2 - 1;
                    inside += dx * dx + dy * dy <= 1 ? 1 : 0;
                }
            coverage[size_t(py * w + px)] = uint8_t(inside * 255 / 16);
        }
}

uint32_t Blend(surface::Color under, surface::Color over, int alpha)
{
    const auto mix = [alpha](int a, int b) { return a + ((b - a) * alpha + (b >= a ? 127 : -127)) / 255; };
    return qRgb(mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b));
}

} // namespace

void LayOut(QSize sign, QSize area, bool even, LedLayout& layout)
{
    const int columns = std::max(sign.width(), 0), rows = std::max(sign.height(), 0);
    const int areaWidth = std::max(area.width(), 0), areaHeight = std::max(area.height(), 0);
    layout.x.resize(size_t(columns) + 1);
    layout.y.resize(size_t(rows) + 1);
    if (columns == 0 || rows == 0) {
        std::fill(layout.x.begin(), layout.x.end(), 0);
        std::fill(layout.y.begin(), layout.y.end(), 0);
        return;
    }
    if (even) {
        const int led = std::max(1, std::min(areaWidth / columns, areaHeight / rows));
        for (int i = 0; i <= columns; ++i)
            layout.x[size_t(i)] = i * led;
        for (int i = 0; i <= rows; ++i)
            layout.y[size_t(i)] = i * led;
        return;
    }
    // The edge that limits the scale is filled; the other follows the aspect ratio.
    int width = areaWidth, height = areaHeight;
    if (int64_t(areaWidth) * rows <= int64_t(areaHeight) * columns)
        height = Scaled(rows, areaWidth, columns);
    else
        width = Scaled(columns, areaHeight, rows);
    for (int i = 0; i <= columns; ++i)
        layout.x[size_t(i)] = Scaled(i, width, columns);
    for (int i = 0; i <= rows; ++i)
        layout.y[size_t(i)] = Scaled(i, height, rows);
}

const QImage& LedPicture::Render(const QImage& sign, const SignLook& look, QSize area, qreal devicePixelRatio)
{
    const bool resized = sign.size() != sign_ || area != area_ || look.evenLedSize != look_.evenLedSize ||
                         layout_.x.empty();
    if (resized) {
        sign_ = sign.size();
        area_ = area;
        LayOut(sign_, area_, look.evenLedSize, layout_);
        if (picture_.size() != layout_.Size())
            picture_ = layout_.Size().isEmpty() ? QImage() : QImage(layout_.Size(), QImage::Format_RGB32);
    }
    if (resized || look != look_)
        Prepare(look);
    if (picture_.isNull())
        return picture_;
    picture_.setDevicePixelRatio(devicePixelRatio);
    if (look_.leds) {
        DrawDots(sign);
        DrawSeams();
    } else {
        FillCells(sign);
    }
    return picture_;
}

void LedPicture::Prepare(const SignLook& look)
{
    look_ = look;
    const int cellWidth = SmallestCell(layout_.x), cellHeight = SmallestCell(layout_.y);
    dotWidth_ = cellWidth - GapFor(cellWidth);
    dotHeight_ = cellHeight - GapFor(cellHeight);
    dotLeft_ = GapFor(cellWidth) / 2;
    dotTop_ = GapFor(cellHeight) / 2;
    Ellipse(dotWidth_, dotHeight_, coverage_);
    dots_.clear();
    lastDot_ = 0;
    rowDots_.resize(size_t(sign_.width()));
    boardRow_.assign(size_t(picture_.width()), Rgb(BoardColor));
}

uint32_t LedPicture::ShownColor(QRgb source) const
{
    const surface::Color color{uint8_t(qRed(source)), uint8_t(qGreen(source)), uint8_t(qBlue(source))};
    if (look_.leds && color == surface::Black)
        return Rgb(UnlitColor);
    return Rgb(gif::OnSign(color, look_.color));
}

const uint32_t* LedPicture::DotFor(QRgb source)
{
    source |= 0xFF000000u;
    if (lastDot_ < dots_.size() && dots_[lastDot_].source == source)
        return dots_[lastDot_].pixels.data();
    for (size_t i = 0; i < dots_.size(); ++i)
        if (dots_[i].source == source) {
            lastDot_ = i;
            return dots_[i].pixels.data();
        }
    const uint32_t shown = ShownColor(source);
    const surface::Color color{uint8_t(qRed(shown)), uint8_t(qGreen(shown)), uint8_t(qBlue(shown))};
    Dot dot{source, std::vector<uint32_t>(coverage_.size())};
    for (size_t i = 0; i < coverage_.size(); ++i)
        dot.pixels[i] = Blend(BoardColor, color, coverage_[i]);
    // Moving a dot keeps its pixels where they are, so pointers handed out stay valid.
    dots_.push_back(std::move(dot));
    lastDot_ = dots_.size() - 1;
    return dots_.back().pixels.data();
}

// Without the LED look: each cell filled with its LED's colour, a cell row drawn once and its
// first device row copied down.
void LedPicture::FillCells(const QImage& sign)
{
    const size_t rowBytes = size_t(picture_.width()) * 4;
    for (int j = 0; j < sign_.height(); ++j) {
        const int top = layout_.y[size_t(j)], bottom = layout_.y[size_t(j) + 1];
        if (top == bottom)
            continue;
        const auto* source = reinterpret_cast<const QRgb*>(sign.constScanLine(j));
        auto* first = reinterpret_cast<uint32_t*>(picture_.scanLine(top));
        for (int i = 0; i < sign_.width(); ++i)
            std::fill(first + layout_.x[size_t(i)], first + layout_.x[size_t(i) + 1], ShownColor(source[i]));
        for (int y = top + 1; y < bottom; ++y)
            std::memcpy(picture_.scanLine(y), first, rowBytes);
    }
}

// The LED look, a device row at a time: each cell's part of its dot between runs of board
// colour, and whole board rows where the dots leave off. The dots are looked up once per LED
// row; a row is then copies and fills only.
void LedPicture::DrawDots(const QImage& sign)
{
    // A picture of many colours would keep adding dots; start again between frames.
    if (dots_.size() > 256)
        dots_.clear();
    const uint32_t board = Rgb(BoardColor);
    const size_t rowBytes = size_t(picture_.width()) * 4;
    for (int j = 0; j < sign_.height(); ++j) {
        const auto* source = reinterpret_cast<const QRgb*>(sign.constScanLine(j));
        for (int i = 0; i < sign_.width(); ++i)
            rowDots_[size_t(i)] = DotFor(source[i]);
        const int top = layout_.y[size_t(j)], bottom = layout_.y[size_t(j) + 1];
        for (int y = top; y < bottom; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(picture_.scanLine(y));
            const int dotRow = y - top - dotTop_;
            if (dotRow < 0 || dotRow >= dotHeight_) {
                std::memcpy(out, boardRow_.data(), rowBytes);
                continue;
            }
            for (int i = 0; i < sign_.width(); ++i) {
                const int left = layout_.x[size_t(i)], width = layout_.x[size_t(i) + 1] - left;
                const int lead = std::min(dotLeft_, width), dot = std::min(dotWidth_, width - lead);
                uint32_t* cell = out + left;
                std::fill(cell, cell + lead, board);
                std::memcpy(cell + lead, rowDots_[size_t(i)] + size_t(dotRow) * size_t(dotWidth_), size_t(dot) * 4);
                std::fill(cell + lead + dot, cell + width, board);
            }
        }
    }
}

// In the last pixel of the gap after every 8th LED, across the whole picture; where the cells
// leave no gap there is no seam either.
void LedPicture::DrawSeams()
{
    const uint32_t seam = Rgb(SeamColor);
    const int height = picture_.height();
    for (int p = PanelLeds; p < sign_.width(); p += PanelLeds) {
        const int left = layout_.x[size_t(p) - 1], right = layout_.x[size_t(p)];
        if (right - left <= dotLeft_ + dotWidth_)
            continue;
        for (int y = 0; y < height; ++y)
            reinterpret_cast<uint32_t*>(picture_.scanLine(y))[right - 1] = seam;
    }
    for (int p = PanelLeds; p < sign_.height(); p += PanelLeds) {
        const int top = layout_.y[size_t(p) - 1], bottom = layout_.y[size_t(p)];
        if (bottom - top <= dotTop_ + dotHeight_)
            continue;
        auto* row = reinterpret_cast<uint32_t*>(picture_.scanLine(bottom - 1));
        std::fill(row, row + picture_.width(), seam);
    }
}

} // namespace preview
