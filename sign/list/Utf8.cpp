/*
 * Validates bytes as strict UTF-8 before turning them into text. InvalidUtf8At steps from one
 * sequence to the next with SequenceAt, and DecodeUtf8 throws at the first bad offset, so fromUtf8
 * gets only well-formed bytes.
 */
#include "sign/list/Utf8.h"

#include "sign/list/InputError.h"

#include <QCoreApplication>

namespace sign {
namespace {

bool Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Bytes of the well-formed sequence at `at`, 0 when none starts there. The ranges of the second
// byte are those of the Unicode standard's table of well-formed UTF-8 (its table 3-7).
int SequenceAt(QByteArrayView bytes, qsizetype at)
{
    // A position past the end reads as 0, which is no continuation byte, so a sequence cut short
    // fails the range tests below.
    const auto byte = [&](qsizetype i) { return at + i < bytes.size() ? (unsigned char)bytes[at + i] : 0; };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong form, so after E0 the second byte starts at A0; ED A0 80
        // would be the surrogate U+D800, so after ED it stops at 9F.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (!Continuation(byte(i)))
            return 0;
    return length;
}

} // namespace

qsizetype InvalidUtf8At(QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = SequenceAt(bytes, at);
        if (length == 0)
            return at;
        at += length;
    }
    return -1;
}

QString DecodeUtf8(QByteArrayView bytes, const QString& what)
{
    const qsizetype bad = InvalidUtf8At(bytes);
    if (bad >= 0)
        throw InputError(
            QStringLiteral("%1: %2")
                .arg(what, QCoreApplication::translate("sign", "not UTF-8 text: byte 0x%1 at offset %2 is not valid")
                               .arg(uint((unsigned char)bytes[bad]), 2, 16, QLatin1Char('0'))
                               .arg(bad))
                .toStdString());
    return QString::fromUtf8(bytes);
}

} // namespace sign
