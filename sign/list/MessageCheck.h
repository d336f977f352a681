#pragma once
#include "render/Message.h"

#include <QString>

namespace sign {

// The window's limits of a message, which list files and options are held to as well.
inline constexpr int MinSize = 1, MaxSize = 999;  // points

// One message as a list file, the options or the window give it.
struct ListMessage {
    QString effect;  // one of EffectNames
    QString font;    // the full family name; one the window does not offer draws with its first
    int size = 6;    // points, MinSize to MaxSize
    QString style;   // one of StyleNames
    QString text;    // at most MaxTextLength characters (16-bit code units)

    bool operator==(const ListMessage&) const = default;
};

// The message as the renderer takes it: effect and style by number (-1 for a name that is none).
render::Message RenderMessage(const ListMessage& message);

// What is wrong with one field, in words to follow "FILE:LINE: " or "--option: "; empty when
// the field is fine. Names in the texts are quoted through Printable.
QString EffectFault(const QString& effect);
QString SizeFault(int size);
QString StyleFault(const QString& style);
QString TextFault(const QString& text);

// Checks every field before anything is drawn; throws InputError "<where>: <fault>" for the
// first bad one.
void CheckMessage(const ListMessage& message, const QString& where);

} // namespace sign
