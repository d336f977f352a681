#pragma once
#include "preview/SignLook.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace preview {

// Where each LED falls along one edge, in device pixels from the picture's top-left corner:
// LED i covers [edges[i], edges[i + 1]), so edges holds count + 1 values.
struct LedLayout {
    std::vector<int> x, y;

    QSize Size() const { return {x.empty() ? 0 : x.back(), y.empty() ? 0 : y.back()}; }
};

// LED edges for a sign of `sign` LEDs in an area of `area` device pixels. Stretched: the largest
// size with the sign's aspect ratio that fits, each edge rounded to the nearest pixel (halves
// up), so LEDs differ by a pixel at most. Even: every LED k x k pixels, k the largest whole
// number that fits and at least 1; below one pixel per LED the picture is larger than the area,
// so no LED row or column is dropped, and is cut where the area ends.
void LayOut(QSize sign, QSize area, bool even, LedLayout& layout);

// Draws the sign's picture as `look` asks, in device pixels. Keeps its buffers between calls:
// while the sign's size, the area and the look stay the same, a call allocates nothing.
class LedPicture {
public:
    // `sign` holds one pixel per LED (32-bit RGB); the result is anchored at the area's top-left
    // corner, carries `devicePixelRatio` and stays valid until the next call. The LED look puts
    // a round dot in each LED's cell, lit in the LED's colour on the sign (OnSign) or unlit for
    // black, with BoardColor around it and SeamColor along the gap after every 8th LED; cells
    // of one pixel leave no room for gaps or seams. Without the LED look each cell is filled.
    const QImage& Render(const QImage& sign, const SignLook& look, QSize area, qreal devicePixelRatio);

private:
    struct Dot {
        QRgb source;                   // the sign picture's pixel
        std::vector<uint32_t> pixels;  // dotWidth_ x dotHeight_, rows top to bottom
    };

    void Prepare(const SignLook& look);
    void FillCells(const QImage& sign);
    void DrawDots(const QImage& sign);
    void DrawSeams();
    const uint32_t* DotFor(QRgb source);
    uint32_t ShownColor(QRgb source) const;

    LedLayout layout_;
    QImage picture_;
    SignLook look_;
    QSize sign_, area_;
    int dotWidth_ = 0, dotHeight_ = 0;  // device pixels of a dot, at most the smallest cell
    int dotLeft_ = 0, dotTop_ = 0;      // its offset in the cell: half the gap, rounded down
    std::vector<uint8_t> coverage_;     // of the dot over each of its pixels, 0..255
    std::vector<Dot> dots_;             // one per sign colour seen since the look last changed
    std::vector<const uint32_t*> rowDots_;  // the dot of each LED in the row being drawn
    std::vector<uint32_t> boardRow_;    // a device row of board colour, the picture's width
    size_t lastDot_ = 0;
};

} // namespace preview
