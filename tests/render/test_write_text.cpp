#include "render/WriteText.h"
#include "render/support_frames.h"
#include "render/support_print.h"

#include <gtest/gtest.h>

namespace render {
namespace {

using namespace render_test;

struct WriteCase {
    const char* text;
    int width;  // of the area and of the bitmap
    bool shift8;
};

TEST(WriteText, CentresOnTheAreaOrStartsAtZeroWithShifts)
{
    const WriteCase cases[] = {
        {"F", 32, false}, {"F", 32, true},   {"Fg", 33, false}, {"", 32, false},
        // Wider than the area: a negative x, so it overhangs both edges by the same amount.
        {"FLFLFLFL", 16, true}, {"F", 4, false},
    };
    for (const WriteCase& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        surface::Bitmap bitmap(c.width, 8);
        bitmap.SetBrushColor(surface::Black);
        bitmap.SetFont(TestFont());
        WriteText(bitmap, {0, 0, c.width, 8}, 1, text, c.shift8);
        // Division rounds toward zero, also when the text is wider than the area.
        const int x = c.shift8 ? 0 : (c.width - TextWidth(text)) / 2;
        EXPECT_EQ(PictureOf(bitmap), TextPicture(c.width, 8, x, 1, text)) << c.text << ' ' << c.width;
    }
}

TEST(WriteText, WiderThanTheAreaOverhangsEquallyWithANegativeX)
{
    const QString text = QStringLiteral("FLFLFLFL");
    const int width = TextWidth(text);
    // An odd overhang tells rounding toward zero from rounding down.
    const int area = (width - 15) % 2 == 1 ? 15 : 16;
    ASSERT_GT(width, area + 2);
    surface::Bitmap bitmap(area, 8);
    bitmap.SetBrushColor(surface::Black);
    bitmap.SetFont(TestFont());
    WriteText(bitmap, {0, 0, area, 8}, 0, text, false);
    const int x = -((width - area) / 2);
    EXPECT_EQ(PictureOf(bitmap), TextPicture(area, 8, x, 0, text));
}

TEST(WriteText, ClearsTheAreaWithTheBrushFirst)
{
    surface::Bitmap bitmap(40, 8);
    bitmap.SetBrushColor(surface::White);
    bitmap.FillRect({0, 0, 40, 8});
    bitmap.SetBrushColor(surface::Black);
    bitmap.SetFont(TestFont());
    WriteText(bitmap, {0, 0, 24, 8}, 0, QString(), false);
    Rows expected = Black(40, 8);
    for (std::string& row : expected)
        row.replace(24, 16, 16, '#');
    EXPECT_EQ(PictureOf(bitmap), expected);
}

} // namespace
} // namespace render
