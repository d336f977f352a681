/*
 * Gathers the characters that no installed font draws across the messages to build, and words them
 * as one short line.
 */
#include "sign/MissingCharacters.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace sign {

std::vector<char32_t> MissingInBuild(const SignSettings& settings)
{
    std::vector<char32_t> missing;
    for (const int line : MessagesToBuild(settings)) {
        // MessagesToBuild passes the selected index on unchecked, for instance 0 with an empty
        // message list.
        if (line < 0 || size_t(line) >= settings.messages.size())
            continue;
        // The linear search drops repeats yet keeps the order of first appearance.
        for (char32_t c : render::MissingCharacters(render::PrepareMessage(settings.messages[line]), SignHeight(settings)))
            if (std::find(missing.begin(), missing.end(), c) == missing.end())
                missing.push_back(c);
    }
    return missing;
}

QString MissingCharactersPrefix()
{
    return QCoreApplication::translate("sign", "Not in any installed font: ");
}

QString MissingCharactersText(const std::vector<char32_t>& missing)
{
    if (missing.empty())
        return {};
    constexpr size_t Named = 3;  // a status line's worth
    QStringList names;
    // At least four hex digits, filled with zeros: 0x41 gives U+0041, 0x10FFFD gives U+10FFFD.
    for (size_t i = 0; i < std::min(Named, missing.size()); ++i)
        names << QStringLiteral("U+%1").arg(uint(missing[i]), 4, 16, QLatin1Char('0')).toUpper();
    // Five missing characters give three codes and "2 more".
    if (missing.size() > Named)
        names << QCoreApplication::translate("sign", "%1 more").arg(missing.size() - Named);
    return MissingCharactersPrefix() + names.join(QStringLiteral(", "));
}

} // namespace sign
