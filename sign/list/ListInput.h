#pragma once
#include <QByteArray>
#include <QString>

namespace sign {

// What a list may hold: far more than any sign shows, little enough to read at once.
inline constexpr qint64 MaxListBytes = 16 * 1024 * 1024;
inline constexpr qsizetype MaxListLines = 100'000;

// The name a list file goes by in messages: "stdin" for "-", else the path.
QString ListName(const QString& path);

// The bytes of a list file; path "-" reads standard input. A named file must be a regular file
// or a pipe (a pipe with no writer waits for one, as the user asked); a device, a folder or a
// socket is refused before anything is read. More than MaxListBytes bytes or MaxListLines lines
// are refused as soon as the read passes them, so an endless stream ends the read. Throws
// InputError "NAME: reason" with the system's reason for a file that cannot be read.
QByteArray ReadListBytes(const QString& path);

// Counts the lines of bytes that a list holds; throws InputError "NAME: ..." past MaxListLines.
void CheckListLines(const QByteArray& bytes, const QString& name);

} // namespace sign
