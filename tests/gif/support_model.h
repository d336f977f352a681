#pragma once
#include "gif/GIFImage.h"
#include "surface/Bitmap.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <ostream>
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
std::unique_ptr<gif::TGIFSubImage> FrameOf(gif::TGIFImage& image, int width, int height, const std::vector<uint8_t>& indices);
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
