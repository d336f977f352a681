#pragma once
#include "surface/Geometry.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace gif {
class TGIFImage;
}

namespace sign {

// What the sign gets from a build: the file Save writes, counted without writing it.
struct SignStats {
    int frames = 0;
    int64_t duration = 0;  // hundredths of a second, one loop: the sum of the frames' delays
    int shortestDelay = 0; // hundredths, over the frames of an animation; 0 for a still picture
    int width = 0, height = 0;  // pixels
    uint64_t bytes = 0;    // the file's exact size
};

// Encodes the image as Save does, into a counter. Reads the image only; it must not change
// while this runs, so a window measures the built image, which nothing else touches.
SignStats MeasureSign(gif::TGIFImage& image, surface::Color signColor = surface::White);
// The same, asking proceed() before each write, which may wait: once it says no, the measuring
// ends within a few frames and nothing is returned.
std::optional<SignStats> MeasureSign(gif::TGIFImage& image, surface::Color signColor,
                                     const std::function<bool()>& proceed);

// "frames N, duration S s, bytes B", the duration with two decimals.
QString FormatStats(const SignStats& stats);

} // namespace sign
