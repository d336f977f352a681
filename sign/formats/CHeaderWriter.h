#pragma once
#include "gif/Stream.h"

#include <QString>
#include <QStringList>

namespace sign {

struct FrameBits;

// The prefix of the C header's names when none is chosen.
inline const QString DefaultCName = QStringLiteral("marquell");

// Why `prefix` cannot start the header's names, or an empty text when it can: a C identifier
// that makes no name C or C++ reserves: a letter, then letters, digits and single '_' between
// them.
QString CNameRefusal(const QString& prefix);

// The frames as a C header for C99 and C++ alike, all `static const`, P standing for prefix:
//   enum { P_width, P_height, P_frame_count, P_row_bytes };  (pixels, pixels, frames, bytes)
//   unsigned short P_delays_cs[P_frame_count];               (hundredths of a second)
//   unsigned char P_frames[P_frame_count][P_height][P_row_bytes];
// the bits as FrameBits holds them. A comment first holds each line of `description`, escaped
// so that no text can end the comment, continue or break a line, or leave a byte outside
// printable ASCII: '\' as "\\", non-ASCII and control characters as \uXXXX or \UXXXXXXXX, and
// a '\' between '*' and '/' next to each other, either way round, and between two '?'. prefix
// must pass CNameRefusal.
void WriteCHeader(const FrameBits& frames, const QString& prefix, const QStringList& description,
                  gif::OutputStream& stream);

// A line of text as the header's comment holds it (see WriteCHeader).
std::string CommentText(const QString& line);

} // namespace sign
