/*
 * Formats colours and rectangles as comma-separated numbers in parentheses for test failure
 * messages.
 */
#include "support_surface.h"

namespace surface {

void PrintTo(const Color& c, std::ostream* os)
{
    *os << c;
}

std::ostream& operator<<(std::ostream& os, const Color& c)
{
    // A uint8_t streams as a character, so the channels are widened to int.
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

} // namespace surface
