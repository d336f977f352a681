/*
 * Holds an image in one of several pixel layouts and fills, copies, scales and masks it.
 * Equal-size copies go through CopyRaw when both layouts match and through CopyConverted when they
 * differ; other sizes and masked drawing go through DrawScaled. format_ is kept beside image_ so
 * that an empty bitmap still knows its layout for the next SetSize. Members that alter the image
 * of an existing bitmap call Changed, which runs the onChange_ callback, while drawing that
 * touches no pixel does not.
 */
#include "surface/Bitmap.h"

#include "surface/PixelRows.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace surface {
namespace {

QRgb ToRgb(Color c)
{
    return qRgb(c.r, c.g, c.b);
}

Color ToColor(QRgb c)
{
    return {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))};
}

// FromImage turns every format not listed here into RGB32. A format added here also needs a case
// in PixelFormatOf, which otherwise reports it as Bits32.
bool KeepsLayout(QImage::Format f)
{
    switch (f) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_RGB555:
    case QImage::Format_RGB16:
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return true;
    default:
        return false;
    }
}

Rect Intersected(const Rect& a, const Rect& b)
{
    // Right and bottom are exclusive. Rectangles that do not meet give a right or bottom at or
    // before the left or top, so callers test IsEmpty before using the result.
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

Rect Bounds(const QImage& image)
{
    return {0, 0, image.width(), image.height()};
}

// Clips an equal-size pair of rectangles against both images; false when nothing is left.
bool ClipPair(Rect& dst, Rect& src, const QImage& dstImage, const QImage& srcImage)
{
    const int dx = dst.left - src.left;
    const int dy = dst.top - src.top;
    // Both clips are made in target coordinates and the result is shifted back, so the pair stays
    // equal in size. Source columns 0 to 4 drawn at -2 to 2 become target 0 to 2 and source 2 to
    // 4.
    const Rect d = Intersected(Intersected(src, Bounds(srcImage)).Translated(dx, dy),
                               Intersected(dst, Bounds(dstImage)));
    if (d.IsEmpty())
        return false;
    dst = d;
    src = d.Translated(-dx, -dy);
    return true;
}

// Same bytes mean the same colours: raw rows can be moved.
bool SameLayout(const QImage& a, const QImage& b)
{
    // Indexed pixels are only positions in a colour table, so the tables must match as well as the
    // formats.
    return a.format() == b.format() && (!IsIndexedFormat(a.format()) || a.colorTable() == b.colorTable());
}

// Moves raw pixel rows; dst and src may be the same image, in which case the row order and
// memmove make overlap behave as if the whole source were read first.
void CopyRaw(QImage& dst, const Rect& d, const QImage& src, const Rect& s)
{
    const int depth = dst.depth();
    const int h = d.Height();
    // Moving down within one image has to start at the last row: copying rows 0-2 to 1-3 from the
    // top would overwrite row 1 before it is read.
    const bool bottomUp = &dst == &src && d.top > s.top;
    std::vector<uchar> bits;
    for (int i = 0; i < h; ++i) {
        const int row = bottomUp ? h - 1 - i : i;
        // scanLine detaches shared pixels, so it is called before constScanLine: when both are one
        // image, the read pointer then points into the detached pixels.
        uchar* to = dst.scanLine(d.top + row);
        const uchar* from = src.constScanLine(s.top + row);
        if (depth >= 8) {
            const int bytes = depth / 8;
            std::memmove(to + d.left * bytes, from + s.left * bytes, size_t(d.Width()) * bytes);
            continue;
        }
        const bool msbFirst = dst.format() == QImage::Format_Mono;
        // Pixels smaller than a byte are unpacked for the whole row before any is written, so an
        // overlap within the row cannot spoil bits still to be read.
        bits.resize(size_t(d.Width()));
        for (int x = 0; x < d.Width(); ++x) {
            const int sx = s.left + x;
            bits[x] = msbFirst ? (from[sx >> 3] >> (7 - (sx & 7))) & 1 : (from[sx >> 3] >> (sx & 7)) & 1;
        }
        for (int x = 0; x < d.Width(); ++x) {
            const int dx = d.left + x;
            const uchar m = msbFirst ? uchar(0x80 >> (dx & 7)) : uchar(1 << (dx & 7));
            // Changes one bit and keeps its neighbours in the byte: for dx = 10 in Mono that is
            // byte 1 with mask 0x20.
            to[dx >> 3] = bits[x] ? (to[dx >> 3] | m) : (to[dx >> 3] & uchar(~m));
        }
    }
}

// A device-layout strip cut into 24-bit frames, window after window: this pair gets one direct
// pass per row.
void CopyDeviceTo24(QImage& dst, const Rect& d, const QImage& src, const Rect& s)
{
    const int n = d.Width();
    for (int y = 0; y < d.Height(); ++y) {
        uchar* to = dst.scanLine(d.top + y) + 3 * d.left;
        const QRgb* from = reinterpret_cast<const QRgb*>(src.constScanLine(s.top + y)) + s.left;
        for (int x = 0; x < n; ++x, to += 3) {
            const QRgb c = from[x];
            // RGB888 stores red, green, blue in byte order, so 0xff102030 becomes 10 20 30 and the
            // top byte is dropped.
            to[0] = uchar(c >> 16);
            to[1] = uchar(c >> 8);
            to[2] = uchar(c);
        }
    }
}

// Copies between layouts through one row of 0xffRRGGBB values.
void CopyConverted(QImage& dst, const Rect& d, const QImage& src, const Rect& s)
{
    if (dst.format() == QImage::Format_RGB888 &&
        (src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32)) {
        CopyDeviceTo24(dst, d, src, s);
        return;
    }
    // Rows can go from the top down because dst and src are never the same image here: CopyRect
    // sends equal layouts to CopyRaw, and ConvertTo24 passes a new image.
    RowReader reader(src);
    RowWriter writer(dst);
    std::vector<QRgb> row(size_t(d.Width()));
    for (int y = 0; y < d.Height(); ++y) {
        reader.Read(s.left, s.top + y, d.Width(), row.data());
        writer.Write(d.left, d.top + y, d.Width(), row.data());
    }
}

// Source coordinate of each destination position under nearest-neighbour scaling (pixel
// centres), -1 where it falls outside the source.
std::vector<int> SampleMap(int dstFrom, int dstTo, int dstStart, int dstSize, int srcStart, int srcSize, int srcLimit)
{
    std::vector<int> map;
    map.reserve(size_t(std::max(0, dstTo - dstFrom)));
    for (int p = dstFrom; p < dstTo; ++p) {
        // Takes the source pixel under the centre of each target pixel. Two pixels stretched to
        // four give 0, 0, 1, 1; four shrunk to two give 1 and 3. The 64-bit products keep large
        // sizes from overflowing, and dstSize must not be 0.
        const int s = srcStart + int((2 * int64_t(p - dstStart) + 1) * srcSize / (2 * int64_t(dstSize)));
        map.push_back(s >= 0 && s < srcLimit ? s : -1);
    }
    return map;
}

bool MaskBit(const QImage& mask, const uchar* line, const QRgb* colors, int x)
{
    switch (mask.format()) {
    case QImage::Format_Mono:
        return (line[x >> 3] >> (7 - (x & 7))) & 1;
    case QImage::Format_MonoLSB:
        return (line[x >> 3] >> (x & 7)) & 1;
    default:
        // The alpha byte is masked off, since opaque black, 0xff000000, would otherwise count as
        // set. One-bit masks above go by the raw bit, whatever their colour table says.
        return (colors[x] & 0xffffff) != 0;
    }
}

// Nearest-neighbour drawing of src's srcRect into dst's dstRect, each source pixel a solid
// block; with a mask, only where its bit is clear (a set bit keeps the target pixel). True when
// any pixel was written.
bool DrawScaled(QImage& dst, const Rect& dstRect, const QImage& src, const Rect& srcRect, const QImage* mask)
{
    if (dstRect.IsEmpty() || srcRect.IsEmpty() || src.isNull())
        return false;
    const Rect clip = Intersected(dstRect, Bounds(dst));
    if (clip.IsEmpty())
        return false;
    // The maps cover only the clipped target but are computed from the whole dstRect, so a picture
    // partly outside the target keeps its scale and position.
    const std::vector<int> columns = SampleMap(clip.left, clip.right, dstRect.left, dstRect.Width(), srcRect.left,
                                               srcRect.Width(), src.width());
    const std::vector<int> rows = SampleMap(clip.top, clip.bottom, dstRect.top, dstRect.Height(), srcRect.top,
                                            srcRect.Height(), src.height());
    // The mask is read at source coordinates and is not scaled itself, so it must cover the whole
    // source; with a smaller one nothing is drawn.
    const bool maskInRange = mask && mask->width() >= src.width() && mask->height() >= src.height();
    if (mask && !maskInRange)
        return false;

    RowReader reader(src);
    std::optional<RowReader> maskReader;
    if (mask && !IsOneBitFormat(mask->format()))
        maskReader.emplace(*mask);
    RowWriter writer(dst);
    std::vector<QRgb> srcRow(size_t(src.width()));
    std::vector<QRgb> maskRow(maskReader ? size_t(src.width()) : 0);
    std::vector<QRgb> out(columns.size());
    int loadedRow = -1;
    bool wrote = false;
    for (size_t r = 0; r < rows.size(); ++r) {
        const int sy = rows[r];
        if (sy < 0)
            continue;
        // Enlarging repeats source rows, so a row is read only when it changes: rows 0, 0, 1, 1
        // cost two reads.
        if (sy != loadedRow) {
            reader.Read(0, sy, src.width(), srcRow.data());
            if (maskReader)
                maskReader->Read(0, sy, src.width(), maskRow.data());
            loadedRow = sy;
        }
        const uchar* maskLine = mask ? mask->constScanLine(sy) : nullptr;
        const int y = clip.top + int(r);
        size_t i = 0;
        while (i < columns.size()) {
            auto drawn = [&](size_t k) {
                return columns[k] >= 0 && (!mask || !MaskBit(*mask, maskLine, maskRow.data(), columns[k]));
            };
            if (!drawn(i)) {
                ++i;
                continue;
            }
            // Neighbouring drawn pixels are collected into one run and written in one call. Masked
            // pixels and those outside the source end a run and are never written, so the target
            // keeps its own there.
            const size_t start = i;
            for (; i < columns.size() && drawn(i); ++i)
                out[i] = srcRow[size_t(columns[i])];
            writer.Write(clip.left + int(start), y, int(i - start), out.data() + start);
            wrote = true;
        }
    }
    return wrote;
}

QImage Allocate(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    // QImage reports a failed allocation or an impossible size as a null image; throwing here
    // spares the callers a test before they write rows.
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

void FillImage(QImage& image, const Rect& r, QRgb color)
{
    if (r.IsEmpty())
        return;
    RowWriter writer(image);
    const std::vector<QRgb> row(size_t(r.Width()), color);
    writer.Write(r.left, r.top, r.Width(), row.data());
    // Every row of the rectangle is the same bytes: with whole bytes per pixel the first one
    // is converted once and copied, which is what a large strip's fill costs.
    const int depth = image.depth();
    if (depth < 8) {
        for (int y = r.top + 1; y < r.bottom; ++y)
            writer.Write(r.left, y, r.Width(), row.data());
        return;
    }
    // Byte positions within a row: a rectangle from column 10 at 24 bits starts at byte 30.
    const size_t offset = size_t(r.left) * size_t(depth / 8), bytes = size_t(r.Width()) * size_t(depth / 8);
    const uint8_t* first = image.constScanLine(r.top) + offset;
    for (int y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(image.scanLine(y) + offset, first, bytes);
}

} // namespace

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int width, int height)
{
    SetSize(width, height);
}

Bitmap Bitmap::Indexed8(int width, int height, const ColorTable& table, const uint8_t* indices, int stride)
{
    return Indexed8(width, height, std::span<const Color>(table), indices, stride);
}

Bitmap Bitmap::Indexed8(int width, int height, std::span<const Color> table, const uint8_t* indices, int stride)
{
    Bitmap b;
    b.format_ = QImage::Format_Indexed8;
    // An empty size still yields an Indexed8 bitmap, but without pixels and without the given
    // table.
    if (width <= 0 || height <= 0)
        return b;
    b.image_ = Allocate(width, height, QImage::Format_Indexed8);
    QList<QRgb> colors;
    colors.reserve(qsizetype(table.size()));
    for (const Color& c : table)
        colors.push_back(ToRgb(c));
    b.image_.setColorTable(colors);
    // Rows are copied one at a time because QImage pads its rows and stride may differ from that.
    // indices must hold width readable bytes at each multiple of stride.
    for (int y = 0; y < height; ++y)
        std::memcpy(b.image_.scanLine(y), indices + size_t(y) * size_t(stride), size_t(width));
    return b;
}

Bitmap Bitmap::Mask1(int width, int height, const uint8_t* bits, int stride)
{
    Bitmap b;
    b.format_ = QImage::Format_Mono;
    if (width <= 0 || height <= 0)
        return b;
    b.image_ = Allocate(width, height, QImage::Format_Mono);
    b.image_.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Rounds up to whole bytes: 10 pixels take 2. The leftmost pixel is the high bit of the first
    // byte; a clear bit is black and a set one white.
    const size_t rowBytes = size_t(width + 7) / 8;
    for (int y = 0; y < height; ++y)
        std::memcpy(b.image_.scanLine(y), bits + size_t(y) * size_t(stride), rowBytes);
    return b;
}

Bitmap Bitmap::FromImage(const QImage& image)
{
    Bitmap b;
    b.image_ = KeepsLayout(image.format()) ? image : image.convertToFormat(QImage::Format_RGB32);
    // A null image has no usable format, so format_ keeps its default and a later SetSize can
    // still allocate.
    if (!image.isNull())
        b.format_ = b.image_.format();
    return b;
}

// onChange_ is left out on purpose of the list: a new copy does not take over the source's
// callback.
Bitmap::Bitmap(const Bitmap& other)
    : image_(other.image_), format_(other.format_), brush_(other.brush_), font_(other.font_)
{
}

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    image_ = other.image_;
    format_ = other.format_;
    brush_ = other.brush_;
    font_ = other.font_;
    // The target keeps its own onChange_ through an assignment and is told that its content was
    // replaced.
    Changed();
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : image_(std::move(other.image_)), format_(other.format_), brush_(other.brush_), font_(std::move(other.font_))
{
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    image_ = std::move(other.image_);
    format_ = other.format_;
    brush_ = other.brush_;
    font_ = std::move(other.font_);
    // The operator is noexcept, so a callback that throws here would end the program.
    Changed();
    return *this;
}

Bitmap::~Bitmap() = default;

int Bitmap::Width() const
{
    return image_.width();
}

int Bitmap::Height() const
{
    return image_.height();
}

void Bitmap::SetSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == this->Width() && height == this->Height())
        return;
    // One side of 0 drops the whole image: after SetSize(0, 5) the height reads 0 as well. format_
    // stays for the next size.
    if (width == 0 || height == 0) {
        image_ = QImage();
        Changed();
        return;
    }
    QImage next = Allocate(width, height, format_);
    if (IsIndexedFormat(format_)) {
        // The old entries keep their positions, so the indices copied raw below keep their
        // colours; missing entries are filled up with black.
        QList<QRgb> table = image_.colorTable();
        table.resize(format_ == QImage::Format_Indexed8 ? 256 : 2, qRgb(0, 0, 0));
        next.setColorTable(table);
    }
    FillImage(next, Bounds(next), qRgb(0, 0, 0));
    Rect keep = Intersected(Bounds(next), Bounds(image_));
    if (!keep.IsEmpty())
        CopyRaw(next, keep, image_, keep);
    // The old image is replaced only once the new one is complete, so a failed allocation leaves
    // the bitmap as it was.
    image_ = std::move(next);
    Changed();
}

PixelFormat Bitmap::PixelFormatOf() const
{
    // Goes by format_ and not by image_, so an empty bitmap has an answer too.
    switch (format_) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return PixelFormat::Bits1;
    case QImage::Format_Indexed8:
        return PixelFormat::Bits8;
    case QImage::Format_RGB555:
        return PixelFormat::Bits15;
    case QImage::Format_RGB16:
        return PixelFormat::Bits16;
    case QImage::Format_RGB888:
        return PixelFormat::Bits24;
    case QImage::Format_RGB32:
        return PixelFormat::Device;
    default:
        return PixelFormat::Bits32;
    }
}

void Bitmap::ConvertTo24()
{
    if (format_ == QImage::Format_RGB888)
        return;
    format_ = QImage::Format_RGB888;
    if (image_.isNull())
        return;
    QImage next = Allocate(Width(), Height(), QImage::Format_RGB888);
    CopyConverted(next, Bounds(next), image_, Bounds(image_));
    image_ = std::move(next);
    Changed();
}

void Bitmap::FillRect(const Rect& r)
{
    const Rect clip = Intersected(r, Bounds(image_));
    if (clip.IsEmpty())
        return;
    FillImage(image_, clip, ToRgb(brush_));
    Changed();
}

void Bitmap::CopyRect(const Rect& dst, const Bitmap& src, const Rect& srcRect)
{
    if (dst.Width() != srcRect.Width() || dst.Height() != srcRect.Height()) {
        const QImage source = src.image_;  // shares pixels, so writing here detaches: reads stay as before
        if (DrawScaled(image_, dst, source, srcRect, nullptr))
            Changed();
        return;
    }
    Rect d = dst;
    Rect s = srcRect;
    // A reference, not a copy: CopyRaw recognises a move within one image by its address, and a
    // second handle on the pixels would force a full detach.
    const QImage& source = &src == this ? image_ : src.image_;
    if (!ClipPair(d, s, image_, source))
        return;
    if (SameLayout(image_, source))
        CopyRaw(image_, d, source, s);
    else
        CopyConverted(image_, d, source, s);
    Changed();
}

Color Bitmap::Pixel(int x, int y) const
{
    // Positions outside the image, and so every position of an empty bitmap, read as Black.
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return Black;
    const uchar* line = image_.constScanLine(y);
    switch (image_.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return ToColor(reinterpret_cast<const QRgb*>(line)[x]);
    case QImage::Format_RGB888:
        return {line[3 * x], line[3 * x + 1], line[3 * x + 2]};
    default:
        return ToColor(image_.pixel(x, y));
    }
}

const uint8_t* Bitmap::ScanLine(int y) const
{
    return image_.constScanLine(y);
}

uint8_t* Bitmap::ScanLine(int y)
{
    // scanLine detaches pixels shared with a copy, so writes through the pointer reach this bitmap
    // only. A pointer fetched earlier may still refer to the shared pixels.
    uint8_t* line = image_.scanLine(y);
    Changed();
    return line;
}

int Bitmap::BytesPerLine() const
{
    return int(image_.bytesPerLine());
}

std::vector<Color> Bitmap::ColorTableOf() const
{
    std::array<Color, 256> table;
    const int n = ColorTableOf(table);
    return {table.begin(), table.begin() + n};
}

int Bitmap::ColorTableOf(std::array<Color, 256>& table) const
{
    if (!IsIndexedFormat(image_.format()))
        return 0;
    const QList<QRgb> colors = image_.colorTable();  // shared with the image, not copied
    const int n = int(std::min<qsizetype>(colors.size(), qsizetype(table.size())));
    // Entries from n on are not written, so callers must go by the returned count.
    for (int i = 0; i < n; ++i)
        table[size_t(i)] = ToColor(colors[i]);
    return n;
}

void Bitmap::StretchDraw(const Rect& dst, const Bitmap& src)
{
    const QImage source = src.image_;
    if (DrawScaled(image_, dst, source, Bounds(source), nullptr))
        Changed();
}

void Bitmap::MaskedDraw(const Rect& dst, const Bitmap& src, const Bitmap& mask)
{
    const QImage source = src.image_;
    // Like source, this shares the pixels: should src or mask be this very bitmap, the first write
    // detaches image_ and the reads still see the old content.
    const QImage maskImage = mask.image_;
    if (DrawScaled(image_, dst, source, Bounds(source), &maskImage))
        Changed();
}

void Bitmap::Changed()
{
    // The callback is optional; without one, changes pass silently.
    if (onChange_)
        onChange_();
}

} // namespace surface
