#pragma once
#include <QByteArray>
#include <QRgb>
#include <QString>

#include <vector>

namespace app::testing {

// A screen capture in the X Window Dump form that `xwd` writes: a big-endian header of 25
// 32-bit fields and the window name, the colour entries, then the pixel rows. Only the
// true-colour ZPixmap form of 24- and 32-bit screens is read.
class XwdImage {
public:
    // An empty image and a reason in *error when data is no such dump.
    static XwdImage Parse(const QByteArray& data, QString* error);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isNull() const { return pixels_.empty(); }
    // x in 0..width() - 1, y in 0..height() - 1; alpha always 255
    QRgb pixel(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<QRgb> pixels_;
};

} // namespace app::testing
