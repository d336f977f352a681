/*
 * Checks which font families count as installed, which sizes each one lists, and which height a
 * request for a family and point size is drawn at. The expected values are tables of pixel heights
 * and point sizes, tied together by 96 pixels to 72 points. Enumeration is pinned first, as
 * reports per family and as listed sizes; the strike choice tests then ask for metrics at given
 * sizes. The last test joins the two by requesting the listed sizes of each installed preferred
 * family and comparing the result with the reports.
 */
#include "surface/Font.h"
#include "support_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace surface;

TEST(FontFamilies, StandardNamesCountAsInstalledThroughTheirSubstitutes)
{
    const QStringList families = InstalledFamilies();
    for (const char* name : {"Terminal", "Fixedsys", "System", "MS Sans Serif"}) {
        EXPECT_TRUE(families.contains(name, Qt::CaseInsensitive)) << name;
        EXPECT_TRUE(IsFontInstalled(name)) << name;
        EXPECT_TRUE(IsFontInstalled(QString(name).toUpper())) << name;
        EXPECT_TRUE(IsFontInstalled(QString(name).toLower())) << name;
    }
    for (const char* substitute : {"Spleen", "Terminus", "DejaVu Sans"})
        EXPECT_TRUE(families.contains(substitute, Qt::CaseInsensitive)) << substitute;
    // A count without a case flag matches the exact spelling, so this catches the name being added
    // twice as "Terminal", not a second entry in other letter case.
    EXPECT_EQ(families.count(QStringLiteral("Terminal")), 1);
}

TEST(FontFamilies, OtherNamesNeedExactlyThatFamily)
{
    struct Case {
        const char* name;
        bool installed;
    };
    // Case is ignored but the whole name must match: a leading part, a cut-off name, a trailing
    // space and the empty name all fail. Both the lookup and the family list are held to the same
    // answer.
    for (const Case& c : {Case{"dejavu sans", true}, Case{"TERMINUS", true}, Case{"DejaVu", false},
                          Case{"Terminu", false}, Case{"Spleen 5", false}, Case{"No Such Family", false},
                          Case{"", false}, Case{"Terminal ", false}}) {
        EXPECT_EQ(IsFontInstalled(c.name), c.installed) << '"' << c.name << '"';
        EXPECT_EQ(InstalledFamilies().contains(c.name, Qt::CaseInsensitive), c.installed) << '"' << c.name << '"';
    }
}

TEST(FontFamilies, PreferredListOffersAtLeastTheFourStandardNames)
{
    const QStringList installed = InstalledPreferredFonts();
    for (const char* name : {"Terminal", "Fixedsys", "MS Sans Serif", "System"})
        EXPECT_TRUE(installed.contains(name)) << name;
}

struct EnumCase {
    const char* family;
    std::vector<FontReport> reports;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of EnumCase;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const EnumCase& c, std::ostream* os)
{
    *os << c.family;
}

class FontEnumeration : public testing::TestWithParam<EnumCase> {};

TEST_P(FontEnumeration, OneReportPerStrike)
{
    const EnumCase& c = GetParam();
    const std::vector<FontReport> reports = EnumFontFamily(c.family);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(reports.size(), c.reports.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].height, c.reports[i].height) << "report " << i;
        EXPECT_EQ(reports[i].internalLeading, c.reports[i].internalLeading) << "report " << i;
    }
}

// Each pair is height and internal leading in pixels, in the order reported. Tests are named by
// index because GoogleTest allows only letters, digits and underscores in the suffix, and some
// family names have spaces.
INSTANTIATE_TEST_SUITE_P(
    Families, FontEnumeration,
    testing::Values(
        EnumCase{"Terminal", {{8, 0}, {12, 0}, {16, 0}, {24, 0}, {32, 0}, {64, 0}}},
        EnumCase{"terminal", {{8, 0}, {12, 0}, {16, 0}, {24, 0}, {32, 0}, {64, 0}}},
        EnumCase{"Fixedsys", {{12, 0}, {14, 0}, {16, 0}, {18, 0}, {20, 0}, {22, 0}, {24, 0}, {28, 0}, {32, 0}}},
        EnumCase{"Terminus", {{12, 0}, {14, 0}, {16, 0}, {18, 0}, {20, 0}, {22, 0}, {24, 0}, {28, 0}, {32, 0}}},
        EnumCase{"No Such Family", {}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(FontEnumeration, ScalableFamilyReportsOnceAt24Points)
{
    for (const char* family : {"System", "MS Sans Serif", "DejaVu Sans"}) {
        const std::vector<FontReport> reports = EnumFontFamily(family);
        ASSERT_EQ(reports.size(), 1u) << family;
        EXPECT_EQ(ReportPoints(reports[0]), 24) << family;
        EXPECT_GT(reports[0].internalLeading, 0) << family;
        EXPECT_EQ(ListedSizes(family), (std::vector<int>{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24})) << family;
    }
}

TEST(FontEnumeration, SizeListsOfTheBitmapSubstitutes)
{
    EXPECT_EQ(ListedSizes("Terminal"), (std::vector<int>{6, 9, 12, 18, 24, 48}));
    // Halves go to the even number: 14 pixels are 10.5 points, listed as 10, while 18 pixels are
    // 13.5, listed as 14, and 22 pixels are 16.5, listed as 16.
    EXPECT_EQ(ListedSizes("Fixedsys"), (std::vector<int>{9, 10, 12, 14, 15, 16, 18, 21, 24}));
}

// An outline face designed on a pixel grid offers its design size and the multiples of it,
// like a family of strikes; a freely drawn outline face keeps the standard sizes.
TEST(FontEnumeration, PixelGridOutlineFaceOffersItsDesignSizeAndMultiples)
{
    // 6 points are 8 pixels at 96 per inch, so every step of 6 adds another 8 whole pixels.
    EXPECT_EQ(ListedSizes("MisakiGothic"), (std::vector<int>{6, 12, 18, 24, 30, 36, 42, 48}));
    EXPECT_TRUE(PixelFontFamilies().contains(QStringLiteral("MisakiGothic")));
    EXPECT_FALSE(PixelFontFamilies().contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(PixelFontFamilies().contains(QStringLiteral("Fixed")));
    EXPECT_EQ(ListedSizes("Fixed").front(), 4) << "the 6-pixel face";
}

TEST(FontScreen, NinetySixPixelsPerInch)
{
    EXPECT_EQ(ScreenPixelsPerInch(), 96);
}

struct StrikeCase {
    const char* family;
    int points;
    int characterHeight;
    int height;
};

void PrintTo(const StrikeCase& c, std::ostream* os)
{
    *os << c.family << " " << c.points << "pt";
}

class FontStrikeChoice : public testing::TestWithParam<StrikeCase> {};

// The strike listed as that size, else an outline face, else the nearest strike not taller than
// round(points * 96 / 72) pixels, else a fallback face of that height.
TEST_P(FontStrikeChoice, CharacterHeight)
{
    const StrikeCase& c = GetParam();
    FontSpec request;
    request.name = c.family;
    request.points = c.points;
    const FontMetrics m = GetFontMetrics(request);
    EXPECT_EQ(m.CharacterHeight(), c.characterHeight);
    // A height of 0 in the table leaves the line height unpinned; only the character height is
    // then compared.
    if (c.height) {
        EXPECT_EQ(m.height, c.height);
    }
    EXPECT_GT(m.ascent, 0);
    EXPECT_LE(m.ascent, m.height);
}

// A listed size wins over the rule against taller strikes: Fixedsys at 16 points is 21.33 pixels,
// yet gets the 22-pixel strike because that one is listed as 16. Terminal at 8 points is not
// listed, so 10.67 rounds to 11 and the 8-pixel strike is taken.
INSTANTIATE_TEST_SUITE_P(Cases, FontStrikeChoice,
                         testing::Values(StrikeCase{"Terminal", 6, 8, 8},     // the default sign text
                                         StrikeCase{"Terminal", 7, 8, 8},     // 9.33 px: 8 is nearest
                                         StrikeCase{"Terminal", 8, 8, 8},     // 10.67 px: 12 would be taller
                                         StrikeCase{"Terminal", 9, 12, 12},
                                         StrikeCase{"Terminal", 48, 64, 64},
                                         StrikeCase{"Fixedsys", 6, 8, 8},     // no strike that short
                                         StrikeCase{"Fixedsys", 10, 14, 14},  // 13.33 px
                                         StrikeCase{"Fixedsys", 16, 22, 22},  // 21.33 px
                                         StrikeCase{"Fixedsys", 30, 32, 32},
                                         StrikeCase{"System", 8, 11, 0},
                                         StrikeCase{"MS Sans Serif", 6, 8, 0},
                                         StrikeCase{"System", 24, 32, 38},
                                         StrikeCase{"No Such Family", 24, 32, 38}),  // drawn as System
                         [](const auto& info) { return std::to_string(info.index); });

TEST(FontStrikeChoice, EveryListedSizeDrawsTheStrikeItWasListedFor)
{
    for (const QString& family : InstalledPreferredFonts()) {
        const std::vector<FontReport> reports = EnumFontFamily(family);
        // An outline family gives one report but many sizes, whereas a family of strikes has no
        // more sizes than reports.
        const bool scalable = ListedSizes(family).size() > reports.size();
        for (int points : ListedSizes(family)) {
            FontSpec request;
            request.name = family;
            request.points = points;
            // Rounds points * 96 / 72 to the nearest pixel in integers: 11 points give (2112 + 72)
            // / 144 = 15, for 14.67.
            const int wanted = (points * 96 * 2 + 72) / 144;
            const FontMetrics m = GetFontMetrics(request);
            if (scalable) {
                EXPECT_EQ(m.CharacterHeight(), wanted) << family.toStdString() << " " << points;
                continue;
            }
            const auto listed = std::find_if(reports.begin(), reports.end(),
                                             [&](const FontReport& r) { return ReportPoints(r) == points; });
            // Guards the dereferences below, since a size without a report leaves the end
            // iterator.
            ASSERT_NE(listed, reports.end());
            EXPECT_EQ(m.height, listed->height) << family.toStdString() << " " << points;
            EXPECT_EQ(m.internalLeading, listed->internalLeading) << family.toStdString() << " " << points;
        }
    }
}
