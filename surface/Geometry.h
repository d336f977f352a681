#pragma once
#include <cstdint>

namespace surface {

// 8-bit red, green, blue. Black is (0,0,0), white (255,255,255).
struct Color {
    uint8_t r = 0, g = 0, b = 0;
    constexpr bool operator==(const Color&) const = default;
};
inline constexpr Color Black{0, 0, 0};
inline constexpr Color White{255, 255, 255};

// Half-open rectangle: the right column and the bottom row are outside.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr Rect Translated(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    constexpr bool operator==(const Rect&) const = default;
};

} // namespace surface
