/*
 * Redirects this process's home through environment variables and creates the font folder beneath
 * it.
 */
#include "support/UserFontHome.h"

#include <QDir>
#include <QFile>

QString MakeUserFontHome(const QTemporaryDir& home)
{
    if (!home.isValid())
        return {};
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
    const QString folder = home.filePath(QStringLiteral(".local/share/fonts"));
    // mkpath also succeeds when the folder already exists.
    return QDir().mkpath(folder) ? folder : QString();
}
