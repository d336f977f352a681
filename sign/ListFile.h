#pragma once
#include "sign/MessageCheck.h"

#include "surface/Geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sign {

// The settings a list file keeps beside its messages: the window's overall settings and how
// its preview shows the sign. Defaults are the window's at start-up.
struct ListSettings {
    int widthPanels = 4;       // MinWidthPanels to MaxWidthPanels
    int heightPanels = 1;      // MinHeightPanels to MaxHeightPanels
    int delay = 5;             // hundredths of a second, MinDelay to MaxDelay
    bool shift8 = false;       // 8-pixel steps
    bool vertical = true;      // text centred vertically
    bool animate = false;      // the preview animates
    bool allMessages = false;  // every message, one after another
    surface::Color color = surface::White;  // the sign's lit colour, also in the saved GIF
    bool leds = false;         // the preview shows round LEDs
    bool evenLedSize = false;  // every LED the same size in the preview

    bool operator==(const ListSettings&) const = default;
};

// A message list with its settings, as a list file holds it.
struct SignList {
    std::vector<ListMessage> messages;  // at least one
    ListSettings settings;
    bool plain = false;   // read from a plain list of message lines: it holds no settings
    QStringList warnings; // "FILE:LINE: text", for fonts that are not offered
};

// The version this program writes and the newest it reads.
inline constexpr int ListFormatVersion = 1;

// Reads a list: the versioned format (first line "marquell-list N") or a plain list of message
// lines (MessageListFile.h). Strict: the first fault throws InputError "FILE:LINE: reason" and
// nothing is returned. `name` stands for the file in messages; `fonts` are the fonts offered.
SignList ParseList(const QByteArray& bytes, const QString& name, const QStringList& fonts);
// ReadListBytes then ParseList; path "-" reads standard input.
SignList ReadList(const QString& path, const QStringList& fonts);

// The list in the versioned format, UTF-8 with "\n" line ends; ParseList reads it back equal.
QByteArray FormatList(const SignList& list);
// Writes FormatList's bytes so that an existing file is replaced only once they are all on
// disk. Throws FileError.
void WriteList(const SignList& list, const QString& path);

// A sign colour as the options and list files write it: a name of SignColours (letter case
// ignored) or #RRGGBB; none for anything else.
std::optional<surface::Color> ReadColour(const QString& text);
// The colour's name in SignColours, else #RRGGBB.
QString ColourText(surface::Color color);

} // namespace sign
