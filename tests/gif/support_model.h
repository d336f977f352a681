#pragma once
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "gif/Stream.h"
#include "surface/Bitmap.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace surface {
inline std::ostream& operator<<(std::ostream& os, const Color& c)
{
    return os << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ')';
}
} // namespace surface

// A device bitmap whose pixels, row by row, have the given colours.
surface::Bitmap BitmapOf(int width, int height, const std::vector<surface::Color>& pixels);
// A device bitmap of one colour.
surface::Bitmap FilledBitmap(int width, int height, surface::Color color);
// The colours of every pixel of a picture, row by row.
std::vector<surface::Color> PixelsOf(const surface::Bitmap& picture);

// A frame of the image with the given size and pixel indices (rows back to back), not appended.
std::unique_ptr<gif::TGIFSubImage> FrameOf(gif::TGIFImage& image, int width, int height,
                                           const std::vector<uint8_t>& indices);
// The frame's pixel indices, row by row.
std::vector<uint8_t> IndicesOf(const gif::TGIFSubImage& frame);
// The entries of a colour map.
std::vector<surface::Color> EntriesOf(const gif::TGIFColorMap& map);

// Collects the image's warnings while it lives.
struct WarningLog {
    explicit WarningLog(gif::TGIFImage& image)
    {
        image.OnWarning = [this](const QString& text) { texts << text; };
    }
    QStringList texts;
};

// Bytes written out, as in the file.
std::vector<uint8_t> Bytes(std::initializer_list<int> values);
std::vector<uint8_t> Text(const std::string& text);
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b);
// Up to `count` bytes from `from` on.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count);

// The text of the error of type E that f raises, or "(no error)".
template <class E = std::exception, class F>
std::string ErrorOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(no error)";
}

// Takes the first `room` bytes, then refuses, as a full disk does.
class RefusingStream : public gif::OutputStream {
public:
    explicit RefusingStream(size_t room) : room_(room) {}
    size_t Write(const void* buffer, size_t count) override
    {
        const size_t n = std::min(count, room_);
        const auto* p = static_cast<const uint8_t*>(buffer);
        taken.insert(taken.end(), p, p + n);
        room_ -= n;
        return n;
    }
    std::vector<uint8_t> taken;

private:
    size_t room_;
};

// Extensions added to the end of the frame's list.
gif::TGIFGraphicControlExtension& AddControl(gif::TGIFSubImage& frame, int delay);
gif::TGIFAppExtNSLoop& AddLoop(gif::TGIFSubImage& frame, uint16_t loopCount = 0);
// Appends a frame of the given size and indices; the new frame.
gif::TGIFSubImage& Append(gif::TGIFImage& image, int width, int height, const std::vector<uint8_t>& indices);
