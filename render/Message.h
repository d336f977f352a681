#pragma once
#include <QString>
#include <QStringList>

namespace render {

// Effect numbers: positions of the effect names in EffectNames.
enum Effect : int {
    Rotate = 0,  // scroll of the whole text strip, right to left
    Hold,
    Flash,
    WipeLeft,
    WipeRight,
    WipeUp,
    WipeDown,
    RollLeft,
    RollRight,
    RollUp,
    RollDown,
};

// The effects in the order of their numbers, as the effect list shows them.
inline const QStringList EffectNames = {
    QStringLiteral("Rotate"),    QStringLiteral("Hold"),      QStringLiteral("Flash"),   QStringLiteral("Wipe left"),
    QStringLiteral("Wipe right"), QStringLiteral("Wipe up"),  QStringLiteral("Wipe down"), QStringLiteral("Roll left"),
    QStringLiteral("Roll right"), QStringLiteral("Roll up"),  QStringLiteral("Roll down")};

// Style numbers: positions of the style names in StyleNames.
enum Style : int { Regular = 0, Italic, Bold, BoldItalic };

// The styles in the order of their numbers, as the style list shows them.
inline const QStringList StyleNames = {QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                                       QStringLiteral("Bold Italic")};

// One message as the renderer takes it: read once from a list line, or made directly.
struct Message {
    int effect = Rotate;   // Effect; -1 for a name that is no effect: an animation gets no frames
    QString font;          // the font family's name in full
    int points = 6;        // size in points, as the line gives it
    int style = Regular;   // Style; -1 for a name that is no style: drawn regular
    QString text;          // as typed, in logical order
    bool operator==(const Message&) const = default;
};

} // namespace render
