#pragma once
#include "surface/Geometry.h"

#include <QStringList>
#include <QtGlobal>

namespace sign {

// The window title from start-up on; a save appends the file's full path.
inline const QString TitlePrefix = QStringLiteral("Marquell 0.19 - ");

// The point size of the message being edited at start-up.
inline constexpr int StartSize = 6;
// Characters of a message text: what Edit holds.
inline constexpr int MaxTextLength = 1000;
// Edit's text at start-up.
inline const QString StartText = QStringLiteral("Enter message text here and use the Animate checkbox to preview it");

// The fonts offered when installed, best first; a name that begins another must stand before it.
inline const QStringList PreferredFonts = {
    QStringLiteral("PC8X8"),          QStringLiteral("00 Vextrel"),     QStringLiteral("01 Vextrel"),
    QStringLiteral("Acknowledge -BRK-"), QStringLiteral("Amiga"),       QStringLiteral("CG Mono"),
    QStringLiteral("Dina"),           QStringLiteral("Edit Undo -BRK-"), QStringLiteral("InsertCoin"),
    QStringLiteral("Lini"),           QStringLiteral("Pixelite"),       QStringLiteral("ProFontWindows"),
    QStringLiteral("ProggySquareSZ"), QStringLiteral("Raize"),          QStringLiteral("Sheldon"),
    QStringLiteral("Sheldon Narrow"), QStringLiteral("Terminal"),       QStringLiteral("WebbyCaps"),
    QStringLiteral("Fixedsys"),       QStringLiteral("MS Sans Serif"),  QStringLiteral("System")};

// The sign colours offered by name, white first: the lit entry of the saved colour table. The
// names are English on the command line; the window shows them translated.
struct SignColorName {
    const char* name;
    surface::Color color;
};
inline constexpr SignColorName SignColors[] = {
    {QT_TRANSLATE_NOOP("SignColorNames", "White"), {0xFF, 0xFF, 0xFF}},
    {QT_TRANSLATE_NOOP("SignColorNames", "Red"), {0xFF, 0x00, 0x00}},
    {QT_TRANSLATE_NOOP("SignColorNames", "Amber"), {0xFF, 0xBF, 0x00}},
    {QT_TRANSLATE_NOOP("SignColorNames", "Green"), {0x00, 0xFF, 0x00}},
    {QT_TRANSLATE_NOOP("SignColorNames", "Blue"), {0x00, 0x00, 0xFF}},
};

} // namespace sign
