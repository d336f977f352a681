// Conversion of a font's reported height to points and the merge of reports into a size list.
#include "sign/FontSizes.h"

#include <gtest/gtest.h>

#include <vector>

namespace sign {
namespace {

struct Conversion {
    int pixels;  // height without internal leading
    int pixelsPerInch;
    int points;
};

class ReportPointsTest : public ::testing::TestWithParam<Conversion> {};

// Points are pixels * 72 / pixels per inch. The second call adds 3 to both the height and the
// leading, so the difference, and with it the result, must stay the same.
TEST_P(ReportPointsTest, ConvertsHeightWithoutLeadingHalvesToEven)
{
    const Conversion c = GetParam();
    EXPECT_EQ(ReportPoints({c.pixels, 0}, c.pixelsPerInch), c.points);
    // The internal leading is not part of the character height.
    EXPECT_EQ(ReportPoints({c.pixels + 3, 3}, c.pixelsPerInch), c.points);
}

// At 96 dpi a pixel is 0.75 points. The halves go to the even neighbour: 10 gives 7.5 and becomes
// 8, 14 gives 10.5 and becomes 10, 18 gives 13.5 and becomes 14, 22 gives 16.5 and becomes 16.
INSTANTIATE_TEST_SUITE_P(At96Dpi, ReportPointsTest,
                         ::testing::Values(Conversion{8, 96, 6}, Conversion{9, 96, 7}, Conversion{10, 96, 8},
                                           Conversion{11, 96, 8}, Conversion{12, 96, 9}, Conversion{13, 96, 10},
                                           Conversion{14, 96, 10}, Conversion{15, 96, 11}, Conversion{16, 96, 12},
                                           Conversion{18, 96, 14}, Conversion{22, 96, 16}, Conversion{32, 96, 24}));

// These all divide exactly, such as 25 * 72 / 120 = 15, so they test the scale and not the
// rounding.
INSTANTIATE_TEST_SUITE_P(OtherScreens, ReportPointsTest,
                         ::testing::Values(Conversion{10, 120, 6}, Conversion{5, 120, 3}, Conversion{25, 120, 15},
                                           Conversion{15, 72, 15}));

// Merges reports given in points, in order, into an empty list.
QStringList Merged(const std::vector<int>& points)
{
    QStringList sizes;
    for (const int p : points)
        MergeSize(sizes, p);
    return sizes;
}

TEST(MergeSizeTest, KeepsAscendingOrderWithoutRepeats)
{
    EXPECT_EQ(Merged({10, 8, 12, 8}), (QStringList{"8", "10", "12"}));
    EXPECT_EQ(Merged({12, 10, 8, 6}), (QStringList{"6", "8", "10", "12"}));
    EXPECT_EQ(Merged({9, 9, 9}), (QStringList{"9"}));
}

TEST(MergeSizeTest, ComparesNumbersNotTexts)
{
    // Sorted as texts, "10" and "100" would come before "7" and "9".
    EXPECT_EQ(Merged({9, 10, 100, 7}), (QStringList{"7", "9", "10", "100"}));
}

TEST(MergeSizeTest, FirstReportOf24BringsTheStandardList)
{
    // 24 brings the whole list only when it arrives at an empty one; sizes reported later, such as
    // 13, are then slotted in between.
    EXPECT_EQ(Merged({24}), StandardSizes());
    EXPECT_EQ(Merged({24}), (QStringList{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24"}));
    EXPECT_EQ(Merged({24, 13}), (QStringList{"8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "22", "24"}));
    EXPECT_EQ(Merged({24, 6, 30}),
              (QStringList{"6", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "30"}));
}

TEST(MergeSizeTest, LaterReportOf24IsMergedLikeAnyOther)
{
    // The list already holds 12, so 24 adds just itself.
    EXPECT_EQ(Merged({12, 24}), (QStringList{"12", "24"}));
    EXPECT_EQ(Merged({30, 24}), (QStringList{"24", "30"}));
}

TEST(MergeSizeTest, NoReportsNoSizes)
{
    EXPECT_TRUE(Merged({}).isEmpty());
}

} // namespace
} // namespace sign
