#pragma once
#include "surface/Font.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace sign {

// The font services the window asks: the installed families, those of them drawn from
// fixed-size strikes, the reports of one family's enumeration, and the screen's vertical pixels
// per inch. The window takes them as a value so
// that it can also be shown over a known set of fonts.
struct FontSource {
    std::function<QStringList()> families;
    std::function<std::vector<surface::FontReport>(const QString& family)> enumerate;
    std::function<int()> pixelsPerInch;
    std::function<QStringList()> pixelFamilies;

    // The names that are installed families (letter case ignored), in their order.
    QStringList InstalledOf(const QStringList& names) const;
    // What the font box offers: the installed names of preferred, in their order, then every
    // other family drawn from fixed-size strikes, alphabetically, so the pixel fonts a user
    // installs can be chosen too. The window and the command line resolve names against it.
    QStringList Offered(const QStringList& preferred) const;
    // The sizes offered for a family, ascending: each report's points merged in (MergeSize).
    QStringList Sizes(const QString& family) const;

    // The fonts of this machine.
    static FontSource Installed();
};

} // namespace sign
