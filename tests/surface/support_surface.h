#pragma once
// Readable failure messages for the surface's value types.
#include "surface/Geometry.h"

#include <ostream>

namespace surface {
void PrintTo(const Color& c, std::ostream* os);
std::ostream& operator<<(std::ostream& os, const Color& c);
std::ostream& operator<<(std::ostream& os, const Rect& r);
} // namespace surface
