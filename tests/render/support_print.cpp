/*
 * Writes a string in double quotes and a message as one braced list of its fields.
 */
#include "render/support_print.h"

#include <ostream>

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace render {

// Stands in the message's own namespace, where argument-dependent lookup finds it.
void PrintTo(const Message& m, std::ostream* os)
{
    *os << "{effect " << m.effect << ", font ";
    ::PrintTo(m.font, os);
    *os << ", " << m.points << " points, style " << m.style << ", text ";
    ::PrintTo(m.text, os);
    *os << '}';
}

} // namespace render
