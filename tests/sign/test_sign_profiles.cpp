// Sign profiles: the user's file read strictly, and the limits a build breaks.
#include "sign/list/MessageListFile.h"
#include "sign/device/SignProfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sign::testing {
namespace {

// Every call writes the same profiles.ini in dir, so Truncate is what keeps an earlier, longer
// text from leaving its tail behind. The file is closed when this function returns, so the text is
// on disk before the caller reads the path.
QString Written(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("profiles.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return path;
}

TEST(ProfileFile, EveryKeyIsRead)
{
    QTemporaryDir dir;
    // The text mixes the forms that must be accepted: a comment, an empty line, "=" with and
    // without spaces around it, and an indented header with spaces inside its brackets, whose name
    // comes out as "Bare".
    const std::vector<SignProfile> profiles = ReadProfiles(Written(
        dir, "# two signs\n\n[Shop window]\npanels = 8x2\nmax-width=64\nmax-height = 16\nmax-bytes = 250000\n"
             "max-frames = 900\nshortest-delay = 3\n  [ Bare ]  \n"));
    ASSERT_EQ(profiles.size(), 2u);
    const SignProfile& shop = profiles[0];
    EXPECT_EQ(shop.name, QStringLiteral("Shop window"));
    EXPECT_EQ(shop.widthPanels, 8);
    EXPECT_EQ(shop.heightPanels, 2);
    EXPECT_EQ(shop.maxWidth, 64);
    EXPECT_EQ(shop.maxHeight, 16);
    EXPECT_EQ(shop.maxBytes, 250000u);
    EXPECT_EQ(shop.maxFrames, 900);
    EXPECT_EQ(shop.shortestDelay, 3);
    EXPECT_EQ(profiles[1].name, QStringLiteral("Bare"));
    // A key left out stays 0. The file cannot give 0 itself, since values must be above 0, so 0
    // can only mean that no limit was set.
    EXPECT_EQ(profiles[1].maxBytes, 0u);
    // The lookup ignores case and returns a pointer into the list it was given, not a copy, so the
    // list must outlive the result.
    EXPECT_EQ(FindProfile(profiles, QStringLiteral("shop WINDOW")), &profiles[0]);
}

TEST(ProfileFile, NoFileIsNoProfiles)
{
    QTemporaryDir dir;
    EXPECT_TRUE(ReadProfiles(dir.filePath(QStringLiteral("none.ini"))).empty());
}

TEST(ProfileFile, AnythingElseIsAnErrorNamingTheLine)
{
    struct Case {
        QByteArray text;
        QString error;  // after "FILE:"
    };
    // The last two cases show that names are compared without regard to case, both with earlier
    // names in the file ("a" after "A") and with the built-in ones ("wled MATRIX" against "WLED
    // matrix").
    const Case cases[] = {
        {"max-bytes = 5\n", "1: a key before the first [NAME]"},
        {"[A]\npanels = 8 by 2\n", "2: panels: \"8 by 2\" is not WIDTHxHEIGHT"},
        {"[A]\nmax-bytes = -5\n", "2: max-bytes: \"-5\" is no whole number above 0"},
        {"[A]\nmax-frames = 0\n", "2: max-frames: \"0\" is no whole number above 0"},
        {"[A]\nmax-frames = 12 frames\n", "2: max-frames: \"12 frames\" is no whole number above 0"},
        {"[A]\nmax-width = 99999999\n", "2: max-width: 99999999 is too large"},
        {"[A]\ncolour = red\n", "2: unknown key \"colour\"; the keys are panels, max-width, max-height, max-bytes, "
                                "max-frames and shortest-delay"},
        {"[A]\njust words\n", "2: \"just words\" is neither [NAME] nor KEY = VALUE"},
        {"[]\n", "1: a profile needs a name"},
        {"[A]\n[a]\n", "2: the name \"a\" is taken"},
        {"[wled MATRIX]\n", "1: the name \"wled MATRIX\" is taken"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = Written(dir, c.text);
        try {
            ReadProfiles(path);
            // Without this a text that is wrongly accepted would pass, since the comparison below
            // runs only when an InputError is caught.
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const InputError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), path + QLatin1Char(':') + c.error);
        }
    }
}

// Gives all frames the same delay, so the duration is the product: 40 frames of 5 hundredths last
// 200. The cast comes before the multiplication so that it is done in 64 bits.
SignStats Stats(int frames, int shortestDelay, int width, int height, uint64_t bytes)
{
    SignStats stats;
    stats.frames = frames;
    stats.shortestDelay = shortestDelay;
    stats.duration = int64_t(frames) * shortestDelay;
    stats.width = width;
    stats.height = height;
    stats.bytes = bytes;
    return stats;
}

TEST(ProfileLimits, EachBrokenLimitIsOneWarning)
{
    const SignProfile& awtrix = *FindProfile(BuiltInProfiles(), QStringLiteral("AWTRIX 3"));
    const SignProfile& wled = *FindProfile(BuiltInProfiles(), QStringLiteral("WLED matrix"));
    const SignProfile& max7219 = *FindProfile(BuiltInProfiles(), QStringLiteral("MAX7219 4-in-1"));
    struct Case {
        const char* name;
        SignStats stats;
        const SignProfile* profile;
        QStringList warnings;
    };
    // Limits are tried on both sides: 300 * 1024 = 307200 bytes passes for WLED matrix and one
    // byte more warns. A panel is 8 pixels, so 160x40 is 20x5 panels. With no profile only the
    // delay is checked, however large the file, and a single frame with delay 0 gives no delay
    // warning.
    const Case cases[] = {
        {"Fits", Stats(40, 5, 32, 8, 2000), &awtrix, {}},
        {"StillPictureHasNoDelay", Stats(1, 0, 32, 8, 100), &awtrix, {}},
        {"DelayOfOneWithoutProfile", Stats(40, 1, 160, 40, 1 << 30), nullptr,
         {"a delay of 1 hundredth is shown as 10 by most players; 2 or more is honoured"}},
        {"DelayOfOne", Stats(40, 1, 32, 8, 2000), &awtrix,
         {"a delay of 1 hundredth is shown as 10 by most players; 2 or more is honoured"}},
        {"DelayOfTwo", Stats(40, 2, 32, 8, 2000), &awtrix, {}},
        {"OverTheBudget", Stats(40, 5, 32, 8, 300 * 1024 + 1), &wled, {"307201 bytes is more than the 307200 for WLED matrix"}},
        {"AtTheBudget", Stats(40, 5, 32, 8, 300 * 1024), &wled, {}},
        {"LargerSign", Stats(40, 5, 160, 40, 2000), &awtrix,
         {"the sign is 20x5 panels, AWTRIX 3 has 4x1"}},
        {"AnySizeWithinTheMaximum", Stats(40, 5, 160, 40, 2000), &wled, {}},
        {"LargerThanTheMaximum", Stats(40, 5, 400, 40, 2000),
         &wled, {"400x40 pixels is larger than the 320x320 for WLED matrix"}},
        {"TooManyFrames", Stats(1001, 5, 32, 8, 2000), &max7219, {"1001 frames is more than the 1000 for MAX7219 4-in-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is compared, so an extra warning fails a case just as a missing one does.
        EXPECT_EQ(CheckLimits(c.stats, c.profile), c.warnings);
    }
}

TEST(ProfileLimits, TheBuiltInTargets)
{
    // Pins the names, panel counts and order of the built-in profiles. 0x0 means no fixed panel
    // count: such a profile takes different sizes up to its maximum in pixels, as the cases for
    // WLED matrix above show.
    QStringList names;
    for (const SignProfile& profile : BuiltInProfiles())
        names << QStringLiteral("%1 %2x%3").arg(profile.name).arg(profile.widthPanels).arg(profile.heightPanels);
    EXPECT_EQ(names, (QStringList{"AWTRIX 3 4x1", "WLED matrix 0x0", "HUB75 64x32 8x4", "MAX7219 4-in-1 4x1"}));
}

} // namespace
} // namespace sign::testing
