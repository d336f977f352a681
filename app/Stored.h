#pragma once
#include <QSettings>

namespace app {

// What the window keeps between runs, in the user's config folder (marquell/marquell.conf): the
// recent lists and the last folder of each file dialog. Nothing else is stored.
inline QSettings Stored()
{
    return QSettings(QStringLiteral("marquell"), QStringLiteral("marquell"));
}

} // namespace app
