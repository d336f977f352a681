// Message text through the real window and the machine's fonts: accented letters on the
// default sign, other scripts, characters that no installed font has, and every offered font
// drawn as the font chosen.
#include "support_form.h"

#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/ListBox.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SizeComboBox.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/StatusBar.h"
#include "gif/GIFImage.h"
#include "render/Renderer.h"
#include "surface/Bitmap.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

namespace app::testing {
namespace {

std::unique_ptr<TMainForm> ShowInstalledFonts()
{
    auto form = std::make_unique<TMainForm>(sign::FontSource::Installed());
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
}

void ChooseFontAndSize(TMainForm& form, const QString& family, int points)
{
    const int position = form.FontComboBox->Items().indexOf(family);
    ASSERT_GE(position, 0) << family.toStdString();
    form.FontComboBox->setFocus();
    Press(Qt::Key_Home);
    for (int i = 0; i < position; ++i)
        Press(Qt::Key_Down);
    ASSERT_EQ(form.FontComboBox->currentText(), family);
    form.SizeComboBox->setFocus();
    form.SizeComboBox->SetText(QString::number(points));
    Press(Qt::Key_Return);
}

// Chooses the family in the font box with one key press, as a user's last step to it.
void ChooseFont(TMainForm& form, const QString& family)
{
    const int position = form.FontComboBox->Items().indexOf(family);
    ASSERT_GE(position, 0) << family.toStdString();
    form.FontComboBox->setFocus();
    form.FontComboBox->SetItemIndex(position == 0 ? 1 : position - 1);
    Press(position == 0 ? Qt::Key_Up : Qt::Key_Down);
    ASSERT_EQ(form.FontComboBox->currentText(), family);
}

// The white pixels of a still picture, row by row over the screen.
std::vector<bool> LitPixels(const gif::TGIFImage& image)
{
    std::vector<bool> lit(size_t(image.ScreenWidth()) * size_t(image.ScreenHeight()));
    const gif::TGIFSubImage& frame = image.FrameAt(0);
    const gif::TGIFColorMap& map = frame.ActiveColorMap();
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            if (map.Entry(frame.Data()[size_t(y * frame.Width() + x)]) == surface::White)
                lit[size_t((frame.Top() + y) * image.ScreenWidth() + frame.Left() + x)] = true;
    return lit;
}

// The still picture of the text in the family, as the renderer draws it on a sign of that size.
std::vector<bool> StillOf(const QString& family, int points, const QString& text, int width, int height,
                          bool vertical)
{
    gif::TGIFImage image;
    image.SetScreenWidth(width);
    image.SetScreenHeight(height);
    render::RenderSettings settings;
    settings.animate = false;
    settings.vertical = vertical;
    render::AddMessage(image, render::PrepareMessage({render::Hold, family, points, render::Regular, text}), settings);
    return LitPixels(image);
}

// Whether the still preview has a lit LED in columns [left, right), any row.
bool LitBetween(const gif::TGIFImage& image, int left, int right)
{
    const gif::TGIFSubImage& frame = image.FrameAt(0);
    const gif::TGIFColorMap& map = frame.ActiveColorMap();
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = std::max(left - frame.Left(), 0); x < std::min(right - frame.Left(), frame.Width()); ++x)
            if (map.Entry(frame.Data()[size_t(y * frame.Width() + x)]) == surface::White)
                return true;
    return false;
}

// Pen positions before each character and after the last, as the renderer measures them.
std::vector<int> PenPositions(const QString& family, int points, const QString& text)
{
    surface::Bitmap probe;
    probe.SetFont({family, points});
    std::vector<int> at{0};
    for (qsizetype i = 0; i < text.size(); ++i)
        at.push_back(probe.TextWidth(QStringView(text).left(i + 1)));
    return at;
}

} // namespace

// Each visible character of the message lights LEDs inside its own advance.
TEST(MessageText, EveryCharacterLightsItsOwnColumns)
{
    struct Case {
        const char* family;
        int points;
        int panelsWide, panelsHigh;
        QString text;
    };
    for (const Case& c : {Case{"Terminal", 6, 4, 1, QStringLiteral("ÄÖÜ é Hg")},
                          Case{"Terminal", 12, 20, 2, QStringLiteral("日本語テキスト")}}) {
        const auto form = ShowInstalledFonts();
        form->WidthEdit->setText(QString::number(c.panelsWide));
        form->HeightEdit->setText(QString::number(c.panelsHigh));
        ChooseFontAndSize(*form, c.family, c.points);
        form->Edit->setText(c.text);
        const gif::TGIFImage* picture = form->Image->Picture();
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->ScreenWidth(), 8 * c.panelsWide);
        const std::vector<int> at = PenPositions(c.family, c.points, c.text);
        for (qsizetype i = 0; i < c.text.size(); ++i) {
            if (c.text[i] != u' ' && at[size_t(i)] < picture->ScreenWidth()) {
                EXPECT_TRUE(LitBetween(*picture, at[size_t(i)], at[size_t(i) + 1]))
                    << c.text.toStdString() << " character " << i;
            }
        }
        EXPECT_EQ(form->StatusBar->Text(), QString()) << c.text.toStdString();
    }
}

// A character no font has is drawn as a box, the build goes on, and the status bar names it
// until the next build that has none.
TEST(MessageText, CharacterInNoFontIsNamedInTheStatusBar)
{
    const auto form = ShowInstalledFonts();
    ChooseFontAndSize(*form, QStringLiteral("Terminal"), 6);
    const char32_t nowhere[] = {0x10fffd, 0x10fffc, 0x10fffb, 0x10fffa};
    form->Edit->setText(QStringLiteral("A") + QString::fromUcs4(nowhere, 1) + QStringLiteral("B"));
    EXPECT_EQ(form->StatusBar->Text(), QStringLiteral("Not in any installed font: U+10FFFD"));
    const gif::TGIFImage* picture = form->Image->Picture();
    ASSERT_NE(picture, nullptr);
    const std::vector<int> at = PenPositions(QStringLiteral("Terminal"), 6, form->Edit->text());
    EXPECT_TRUE(LitBetween(*picture, at[1], at[3])) << "the box";
    EXPECT_TRUE(LitBetween(*picture, at[3], at[4])) << "the letter after it";

    form->Edit->setText(QString::fromUcs4(nowhere, 4));
    EXPECT_EQ(form->StatusBar->Text(),
              QStringLiteral("Not in any installed font: U+10FFFD, U+10FFFC, U+10FFFB, 1 more"));
    form->Edit->setText(QStringLiteral("AB"));
    EXPECT_EQ(form->StatusBar->Text(), QString());
}

// Every offered family, chosen in the font box, is the font of the message: the line shows its
// first 12 characters as ever, the whole name is kept beside it, and reading the line back
// after another line was shown finds the family again, even where its first 12 characters are
// another family's whole name ("MisakiGothic2nd" and "MisakiGothic").
TEST(MessageText, EveryOfferedFontIsTheFontOfTheMessage)
{
    const auto form = ShowInstalledFonts();
    const QStringList offered = form->FontComboBox->Items();
    ASSERT_TRUE(offered.contains(QStringLiteral("MisakiGothic")) && offered.contains(QStringLiteral("MisakiGothic2nd")));
    for (const QString& family : offered) {
        ChooseFont(*form, family);
        ASSERT_EQ(form->ListBox->Count(), 1);
        EXPECT_EQ(form->ListBox->Line(0).mid(12, 12), family.left(12).leftJustified(12)) << family.toStdString();
        EXPECT_EQ(form->CurrentList().messages.at(0).font, family);

        Click(form->InsertButton);
        ChooseFont(*form, family == offered.first() ? offered.last() : offered.first());
        ClickLine(*form, 0);
        EXPECT_EQ(form->FontComboBox->currentText(), family);
        EXPECT_EQ(form->CurrentList().messages.at(0).font, family);
        ClickLine(*form, 1);
        Click(form->DeleteButton);
    }
}

// The preview of a message in MisakiGothic2nd is drawn in MisakiGothic2nd, not in MisakiGothic
// whose whole name its line's font column holds.
TEST(MessageText, PreviewDrawsTheFamilyWhoseCutIsAnotherFamilysName)
{
    const QString text = QStringLiteral("AHMWaegmow 0123 あ漢");
    const auto form = ShowInstalledFonts();
    form->WidthEdit->setText(QStringLiteral("20"));
    if (form->AnimateCheckBox->isChecked())
        Click(form->AnimateCheckBox);
    form->Edit->setText(text);
    ChooseFontAndSize(*form, QStringLiteral("MisakiGothic2nd"), 6);
    const gif::TGIFImage* picture = form->Image->Picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->ScreenWidth(), 160);
    const bool vertical = form->VerticalCheckBox->isChecked();
    const std::vector<bool> second = StillOf(QStringLiteral("MisakiGothic2nd"), 6, text, 160, 8, vertical);
    ASSERT_NE(second, StillOf(QStringLiteral("MisakiGothic"), 6, text, 160, 8, vertical));
    EXPECT_EQ(LitPixels(*picture), second);
}

} // namespace app::testing
