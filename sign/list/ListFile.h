#pragma once
#include "sign/list/MessageCheck.h"
#include "sign/device/SignProfiles.h"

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
    QString profile;           // the sign profile's name as the list gives it; empty for none

    bool operator==(const ListSettings&) const = default;
};

// A message list with its settings, as a list file holds it.
struct SignList {
    std::vector<ListMessage> messages;  // at least one
    ListSettings settings;
    bool plain = false;   // read from a plain list of message lines: it holds no settings
    QStringList warnings; // "FILE:LINE: text", for fonts that are not offered
    QString profileWhere; // "FILE:LINE" of the line that names the profile
};

// The newest version this program reads. A list is written in the oldest version that holds
// what it says: 1, or 2 once it names a profile, so lists without one still read in programs
// that know only 1.
inline constexpr int ListFormatVersion = 2;

// Reads a list: the versioned format (first line "marquell-list N") or a plain list of message
// lines (MessageListFile.h). Strict: the first fault throws InputError "FILE:LINE: reason" and
// nothing is returned. `name` stands for the file in messages; `fonts` are the fonts offered.
SignList ParseList(const QByteArray& bytes, const QString& name, const QStringList& fonts);
// ReadListBytes then ParseList; path "-" reads standard input.
SignList ReadList(const QString& path, const QStringList& fonts);

// "FILE:LINE: text" when the list names a profile that is not among `profiles`, else empty. A
// profile is the user's to define on each machine, like the fonts offered, so a list that names
// one unknown here still reads: its limits go unchecked.
QString UnknownProfileWarning(const SignList& list, const std::vector<SignProfile>& profiles);

// The list in the versioned format, UTF-8 with "\n" line ends; ParseList reads it back equal.
QByteArray FormatList(const SignList& list);
// Writes FormatList's bytes so that an existing file is replaced only once they are all on
// disk. Throws FileError.
void WriteList(const SignList& list, const QString& path);

// A sign colour as the options and list files write it: a name of SignColors (letter case
// ignored) or #RRGGBB; none for anything else.
std::optional<surface::Color> ReadColor(const QString& text);
// The colour's name in SignColors, else #RRGGBB.
QString ColorText(surface::Color color);

} // namespace sign
