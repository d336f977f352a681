#pragma once
#include "sign/device/SignStats.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace sign {

// What a kind of sign or player takes. A limit of 0 is no limit.
struct SignProfile {
    QString name;                          // as the window lists it and --profile takes it
    int widthPanels = 0, heightPanels = 0; // the sign's fixed size in 8x8 panels; 0 when any
    int maxWidth = 0, maxHeight = 0;       // pixels
    uint64_t maxBytes = 0;                 // the file's size
    int maxFrames = 0;
    int shortestDelay = 0;                 // hundredths: the shortest a player shows as given
};

// Browsers and the GIF players of sign controllers show a delay below this as 10 hundredths.
inline constexpr int ShortestHonouredDelay = 2;  // hundredths

// The common targets, built in.
const std::vector<SignProfile>& BuiltInProfiles();

// The user's own profiles: "profiles.ini" in the program's folder of the user's configuration
// folder ($XDG_CONFIG_HOME/marquell, else ~/.config/marquell). The file holds sections, one per
// profile, named in brackets, each with lines "key = value" of these keys, every one optional:
//   panels = WxH          the sign's fixed size in panels, e.g. 8x2
//   max-width = N         pixels (and max-height)
//   max-bytes = N         the file's size
//   max-frames = N
//   shortest-delay = N    hundredths
// Blank lines and lines starting with # are passed over. Anything else is an error.
QString UserProfilesPath();
// The profiles of a file as above; none when it does not exist. Throws InputError
// ("FILE:LINE: reason") for a line that is not as above, a name given twice or one a built-in
// profile has.
std::vector<SignProfile> ReadProfiles(const QString& path);

// The built-in profiles and then the user's.
std::vector<SignProfile> AllProfiles();
// The profile of that name, letter case ignored; nullptr when none has it.
const SignProfile* FindProfile(const std::vector<SignProfile>& profiles, const QString& name);

// The limits of the profile the build breaks, one sentence each; with no profile only the
// delay players do not honour.
QStringList CheckLimits(const SignStats& stats, const SignProfile* profile);

} // namespace sign
