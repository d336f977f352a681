/*
 * Supplies sign profiles, built in or read from the user's file, and checks a sign's figures
 * against one of them. AllProfiles joins both sources, FindProfile looks up a name, and
 * CheckLimits words each limit the sign breaks. In a profile 0 means that a limit is not set;
 * Count refuses 0 in the file, so a limit is left out by leaving out its key.
 */
#include "sign/device/SignProfiles.h"

#include "sign/list/MessageListFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace sign {
namespace {

constexpr int PanelPixels = 8;

// "FILE:LINE: reason", the place as it is and the reason in the user's language.
[[noreturn]] void Fail(const QString& where, const QString& reason)
{
    throw InputError(QStringLiteral("%1: %2").arg(where, reason).toStdString());
}

// Plain integer of a profile line, above 0.
uint64_t Count(const QString& value, const QString& where, const QString& key)
{
    bool ok = false;
    // A number too big for 64 bits clears ok as letters do and gets the same message.
    const qulonglong number = value.toULongLong(&ok, 10);
    if (!ok || number == 0)
        Fail(where, QCoreApplication::translate("sign", "%1: \"%2\" is no whole number above 0").arg(key, value));
    return number;
}

int SmallCount(const QString& value, const QString& where, const QString& key)
{
    const uint64_t number = Count(value, where, key);
    // Keeps the cast to int in range, and also the later product with PanelPixels: 1000000 * 8
    // still fits an int.
    if (number > 1000000)
        Fail(where, QCoreApplication::translate("sign", "%1: %2 is too large").arg(key, value));
    return int(number);
}

// Keys must match exactly, in lower case. A key given twice in one profile keeps the later value.
void ReadLine(SignProfile& profile, const QString& key, const QString& value, const QString& where)
{
    if (key == QStringLiteral("panels")) {
        // The whole value must match, without blanks: "8x4" gives width 8 and height 4, "8 x 4" is
        // refused. Both counts are set together and are above 0, which is why CheckLimits need
        // only test widthPanels to know that a panel size is given.
        static const QRegularExpression size(QStringLiteral("^(\\d+)x(\\d+)$"));
        const QRegularExpressionMatch match = size.match(value);
        if (!match.hasMatch())
            Fail(where, QCoreApplication::translate("sign", "panels: \"%1\" is not WIDTHxHEIGHT").arg(value));
        profile.widthPanels = SmallCount(match.captured(1), where, key);
        profile.heightPanels = SmallCount(match.captured(2), where, key);
    } else if (key == QStringLiteral("max-width")) {
        profile.maxWidth = SmallCount(value, where, key);
    } else if (key == QStringLiteral("max-height")) {
        profile.maxHeight = SmallCount(value, where, key);
    } else if (key == QStringLiteral("max-bytes")) {
        profile.maxBytes = Count(value, where, key);
    } else if (key == QStringLiteral("max-frames")) {
        profile.maxFrames = SmallCount(value, where, key);
    } else if (key == QStringLiteral("shortest-delay")) {
        profile.shortestDelay = SmallCount(value, where, key);
    } else {
        Fail(where, QCoreApplication::translate("sign", "unknown key \"%1\"; the keys are panels, max-width, "
                                                        "max-height, max-bytes, max-frames and shortest-delay")
                        .arg(key));
    }
}

} // namespace

// The list is built at the first call and kept until the program exits, so a pointer FindProfile
// returns into it stays valid. One into the copy AllProfiles returns ends with that copy.
const std::vector<SignProfile>& BuiltInProfiles()
{
    // Sizes from the controllers' own documentation; the byte budgets are what their flash
    // file systems hold beside the firmware, with room to spare.
    static const std::vector<SignProfile> profiles{
        {QStringLiteral("AWTRIX 3"), 4, 1, 32, 8, 100 * 1024, 0, ShortestHonouredDelay},
        {QStringLiteral("WLED matrix"), 0, 0, 320, 320, 300 * 1024, 0, ShortestHonouredDelay},
        {QStringLiteral("HUB75 64x32"), 8, 4, 64, 32, 1024 * 1024, 0, ShortestHonouredDelay},
        {QStringLiteral("MAX7219 4-in-1"), 4, 1, 32, 8, 64 * 1024, 1000, ShortestHonouredDelay},
    };
    return profiles;
}

QString UserProfilesPath()
{
    // Only forms the path; neither folder nor file is created. ReadProfiles takes a missing file
    // as no profiles.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/marquell/profiles.ini");
}

std::vector<SignProfile> ReadProfiles(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    // A file that exists but cannot be opened is an error, so that the user's profiles do not go
    // missing without a word.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        Fail(path, file.errorString());
    std::vector<SignProfile> profiles;
    int number = 0;
    while (!file.atEnd()) {
        // Counts blank and comment lines too, so the number in a message matches the file.
        ++number;
        // readLine keeps the line end and trimmed drops it, along with any indent before "[" or
        // "#".
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QString where = QStringLiteral("%1:%2").arg(path).arg(number);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Tested before the search for "=", so "[a=b]" is a profile named "a=b". Blanks inside the
        // brackets go: "[ Hall ]" names "Hall".
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.isEmpty())
                Fail(where, QCoreApplication::translate("sign", "a profile needs a name"));
            // FindProfile returns the first match and ignores case, so a second profile of the
            // same name could never be reached. Both lists are searched because AllProfiles joins
            // them.
            if (FindProfile(BuiltInProfiles(), name) || FindProfile(profiles, name))
                Fail(where, QCoreApplication::translate("sign", "the name \"%1\" is taken").arg(name));
            profiles.push_back({name});
            continue;
        }
        // Splits at the first "=", so further ones stay in the value. A line such as "=5" has an
        // empty key, which ReadLine refuses as unknown.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            Fail(where, QCoreApplication::translate("sign", "\"%1\" is neither [NAME] nor KEY = VALUE").arg(line));
        // Must stand before back(), which is undefined on an empty vector.
        if (profiles.empty())
            Fail(where, QCoreApplication::translate("sign", "a key before the first [NAME]"));
        ReadLine(profiles.back(), line.left(equals).trimmed(), line.mid(equals + 1).trimmed(), where);
    }
    return profiles;
}

std::vector<SignProfile> AllProfiles()
{
    // A copy, so the shared built-in list stays as it is when the user's profiles are added. An
    // InputError from the user's file leaves this function, and the caller then gets no built-in
    // profiles either.
    std::vector<SignProfile> profiles = BuiltInProfiles();
    for (SignProfile& profile : ReadProfiles(UserProfilesPath()))
        profiles.push_back(std::move(profile));
    return profiles;
}

const SignProfile* FindProfile(const std::vector<SignProfile>& profiles, const QString& name)
{
    // The result points into the vector passed in: it ends with that vector and may dangle once a
    // profile is added to it.
    for (const SignProfile& profile : profiles)
        if (profile.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &profile;
    return nullptr;
}

// Gives one text for each limit broken and an empty list when all hold. A null profile is allowed
// and leaves just the check of the delay.
QStringList CheckLimits(const SignStats& stats, const SignProfile* profile)
{
    QStringList broken;
    // A profile without a delay of its own falls back to the general limit.
    const int shortest = profile && profile->shortestDelay ? profile->shortestDelay : ShortestHonouredDelay;
    // A single frame has no step to time, so its delay is not checked.
    if (stats.frames > 1 && stats.shortestDelay < shortest)
        broken << (stats.shortestDelay == 1
                       ? QCoreApplication::translate(
                             "sign", "a delay of %1 hundredth is shown as 10 by most players; %2 or more is honoured")
                       : QCoreApplication::translate(
                             "sign", "a delay of %1 hundredths is shown as 10 by most players; %2 or more is honoured"))
                      .arg(stats.shortestDelay)
                      .arg(shortest);
    if (!profile)
        return broken;
    // Brings its own leading blank, because the pixel, byte and frame texts place it straight
    // after their limit.
    const QString on = QCoreApplication::translate("sign", " for %1").arg(profile->name);
    // A given panel size must match exactly, not merely be large enough: 8 x 4 panels demand 64 x
    // 32 pixels. The pixel maxima are looked at only when this finds no fault, so a wrong size is
    // reported once.
    if (profile->widthPanels &&
        (stats.width != profile->widthPanels * PanelPixels || stats.height != profile->heightPanels * PanelPixels))
        broken << QCoreApplication::translate("sign", "the sign is %1x%2 panels, %3 has %4x%5")
                      .arg(stats.width / PanelPixels)
                      .arg(stats.height / PanelPixels)
                      .arg(profile->name)
                      .arg(profile->widthPanels)
                      .arg(profile->heightPanels);
    else if ((profile->maxWidth && stats.width > profile->maxWidth) ||
        (profile->maxHeight && stats.height > profile->maxHeight))
        broken << QCoreApplication::translate("sign", "%1x%2 pixels is larger than the %3x%4%5")
                      .arg(stats.width)
                      .arg(stats.height)
                      .arg(profile->maxWidth ? QString::number(profile->maxWidth)
                                             : QCoreApplication::translate("sign", "any"))
                      .arg(profile->maxHeight ? QString::number(profile->maxHeight)
                                              : QCoreApplication::translate("sign", "any"))
                      .arg(on);
    // The limit itself is allowed: against 100 * 1024, 102400 bytes pass and 102401 are reported.
    if (profile->maxBytes && stats.bytes > profile->maxBytes)
        broken << QCoreApplication::translate("sign", "%1 bytes is more than the %2%3")
                      .arg(stats.bytes)
                      .arg(profile->maxBytes)
                      .arg(on);
    // Likewise 1000 frames pass a limit of 1000, and 1001 do not.
    if (profile->maxFrames && stats.frames > profile->maxFrames)
        broken << QCoreApplication::translate("sign", "%1 frames is more than the %2%3")
                      .arg(stats.frames)
                      .arg(profile->maxFrames)
                      .arg(on);
    return broken;
}

} // namespace sign
