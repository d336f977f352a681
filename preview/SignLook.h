#pragma once
#include "surface/Geometry.h"

namespace preview {

// How the preview shows the sign. The default is the picture as it is: stretched, square pixels,
// white.
struct SignLook {
    bool leds = false;         // round dots with dark gaps, a seam between 8 x 8 panels
    bool evenLedSize = false;  // every LED the same whole number of device pixels
    surface::Color color = surface::White;  // a lit LED: what the picture's white shows as

    bool operator==(const SignLook&) const = default;
};

// The LED look around the lit dots.
inline constexpr surface::Color BoardColor{16, 16, 16};  // the gaps between dots
inline constexpr surface::Color UnlitColor{44, 44, 44};  // a dark LED
inline constexpr surface::Color SeamColor{88, 88, 88};   // the line where two panels meet
inline constexpr int PanelLeds = 8;                      // LEDs along each edge of a panel

} // namespace preview
