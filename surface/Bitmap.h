#pragma once
#include "surface/Font.h"
#include "surface/Geometry.h"

#include <QImage>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace surface {

// Pixel layouts a bitmap can hold. Device is the layout new bitmaps get (32 bits, xRGB).
enum class PixelFormat { Device, Bits1, Bits4, Bits8, Bits15, Bits16, Bits24, Bits32 };

using ColorTable = std::array<Color, 256>;

// A palette object: colours in order. Selecting one has no visible effect above 8 bits per pixel.
class Palette {
public:
    explicit Palette(std::vector<Color> entries) : entries_(std::move(entries)) {}
    const std::vector<Color>& Entries() const { return entries_; }
    int Size() const { return int(entries_.size()); }

private:
    std::vector<Color> entries_;
};

// Off-screen bitmap with a brush, a font and text output. All rectangles are half-open and
// clipped on both sides; positions may be negative.
class Bitmap {
public:
    Bitmap();                    // 0 x 0, device format
    Bitmap(int width, int height);  // device format, black
    // 8-bit indexed bitmap: rows top to bottom, one byte per pixel, `stride` bytes apart.
    static Bitmap Indexed8(int width, int height, const ColorTable& table, const uint8_t* indices, int stride);
    // The same with a colour table of table.size() entries (1..256) only.
    static Bitmap Indexed8(int width, int height, std::span<const Color> table, const uint8_t* indices, int stride);
    // 1-bit bitmap (a mask): rows top to bottom, 8 pixels per byte with the most significant
    // bit first, `stride` bytes apart. A set bit reads as white, a clear one as black.
    static Bitmap Mask1(int width, int height, const uint8_t* bits, int stride);
    // Adopts an image: 1-bit, 8-bit indexed, 15-, 16-, 24- and 32-bit images keep their layout
    // (RGB32 reports Device), any other layout is converted to the device format.
    static Bitmap FromImage(const QImage& image);

    // Copies share pixels until either side writes. The change callback belongs to the object:
    // a copy starts without one, an assignment keeps the target's and fires it.
    Bitmap(const Bitmap&);
    Bitmap& operator=(const Bitmap&);
    Bitmap(Bitmap&&) noexcept;
    Bitmap& operator=(Bitmap&&) noexcept;
    ~Bitmap();

    int Width() const;
    int Height() const;
    bool IsEmpty() const { return Width() == 0 || Height() == 0; }
    // Keeps the pixel format; new content is black. Throws std::bad_alloc when it cannot allocate.
    void SetSize(int width, int height);

    PixelFormat PixelFormatOf() const;
    // Converts in place to 24 bits per pixel (R,G,B bytes); every pixel keeps its colour.
    void ConvertTo24();

    Color BrushColor() const { return brush_; }
    void SetBrushColor(Color c) { brush_ = c; }
    void FillRect(const Rect& r);

    // Copies src's srcRect onto dst of this bitmap (same size; a dst of another size gets the
    // source stretched as by stretchDraw); src may be *this, in which case overlap acts as if
    // the whole source were read first. Pixel formats may differ.
    void CopyRect(const Rect& dst, const Bitmap& src, const Rect& srcRect);

    // Black outside the bitmap.
    Color Pixel(int x, int y) const;

    // Raw rows for hot loops. Layout follows pixelFormat(): Device/Bits32 = 4 bytes per pixel
    // (QImage::Format_RGB32, native-endian 0xffRRGGBB), Bits24 = R,G,B bytes, Bits8 = indices.
    const uint8_t* ScanLine(int y) const;
    uint8_t* ScanLine(int y);  // signals a change
    int BytesPerLine() const;
    // Colour table of an indexed bitmap (empty for true colour).
    std::vector<Color> ColorTableOf() const;
    // The same into table, without allocating: the number of entries, 0..256.
    int ColorTableOf(std::array<Color, 256>& table) const;

    void SetFont(const FontSpec& f) { font_ = f; }
    const FontSpec& Font() const { return font_; }
    // Advance width in pixels of the whole string in the current font.
    int TextWidth(QStringView text) const;
    // Draws text with the top-left of its line box at (x, y): the glyphs' pixels in the font
    // colour, clipped. The caller fills the area first; the surface never smooths glyphs.
    // The line box (textWidth by the font's cell height) is filled with the brush colour.
    void TextOut(int x, int y, QStringView text);
    // The first row of the text's ink as textOut draws it, in rows below the top of its line box
    // (negative above it), however tall the text and the bitmap; none for a text without ink.
    std::optional<int> TextInkTop(QStringView text) const;

    // Nearest-neighbour stretch of the whole of src into dst, so each source pixel stays a sharp block.
    void StretchDraw(const Rect& dst, const Bitmap& src);
    // Like stretchDraw, but target pixels under a set bit of the 1-bit mask (same size as src)
    // stay, so a transparent frame's mask draws its opaque pixels only; with a mask of another
    // depth, every pixel that is not black counts as set.
    void MaskedDraw(const Rect& dst, const Bitmap& src, const Bitmap& mask);

    // Called after every operation that changes pixels.
    void SetOnChange(std::function<void()> callback) { onChange_ = std::move(callback); }

    // The pixels as a Qt image (for the preview control).
    const QImage& Image() const { return image_; }

private:
    void Changed();

    QImage image_;
    QImage::Format format_ = QImage::Format_RGB32;  // layout of image_, kept while it is empty
    Color brush_ = White;
    FontSpec font_;
    std::function<void()> onChange_;
};

} // namespace surface
