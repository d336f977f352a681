#pragma once
#include <QString>
#include <QTemporaryDir>

// Makes `home` this process's home folder, with no XDG overrides, so fontconfig reads user fonts
// from its ~/.local/share/fonts; call before the process first looks for fonts. Returns that
// font folder, created, or an empty string when it could not be made.
QString MakeUserFontHome(const QTemporaryDir& home);
