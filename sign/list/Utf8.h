#pragma once
#include <QByteArrayView>
#include <QString>

namespace sign {

// Offset of the first byte that is not part of a well-formed UTF-8 sequence (no overlong forms,
// no surrogates, nothing above U+10FFFF, no sequence cut short by the end); -1 when every byte is.
qsizetype InvalidUtf8At(QByteArrayView bytes);

// The bytes as text. Throws InputError "<what>: not UTF-8 text: byte 0xHH at offset N is not
// valid" (offset from 0) for the first invalid byte.
QString DecodeUtf8(QByteArrayView bytes, const QString& what);

} // namespace sign
