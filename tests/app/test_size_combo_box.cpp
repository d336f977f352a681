// The size choice: the size list of the chosen font, typed and picked sizes, and the builds
// they issue.
#include "support_form.h"

#include "app/widgets/ComboBox.h"
#include "app/widgets/SizeComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace app::testing {
namespace {

QString SizeColumn(TMainForm& form)
{
    return Lines(form)[0].mid(24, 4);
}

// Selects the size box's text, as a user does between two keystrokes.
void SelectAll(TMainForm& form)
{
    form.SizeComboBox->lineEdit()->selectAll();
    QCoreApplication::processEvents();
}

// Chooses a font of FontComboBox by its position, with the keyboard, passing the fonts before it.
void ChooseFont(TMainForm& form, int position)
{
    form.FontComboBox->setFocus();
    Press(Qt::Key_Home);
    for (int i = 0; i < position; ++i)
        Press(Qt::Key_Down);
}

// Focuses the size box with its text selected, ready to be typed over.
void EnterSizeBox(TMainForm& form)
{
    form.SizeComboBox->setFocus();
    SelectAll(form);
}

TEST(SizeListTest, FollowsTheReportsOfTheChosenFont)
{
    FakeFonts fonts = SomeFonts();
    fonts.reports[QStringLiteral("Dina")] = {PointsAt96(10), PointsAt96(8), PointsAt96(12), PointsAt96(8)};
    fonts.reports[QStringLiteral("Sheldon")] = {PointsAt96(24), PointsAt96(13)};
    fonts.reports[QStringLiteral("Sheldon Narrow")] = {PointsAt96(12), PointsAt96(24)};
    const auto form = ShowForm(fonts);
    EXPECT_EQ(Items(form->SizeComboBox), (QStringList{"8", "10", "12"}));
    ChooseFont(*form, 1);
    EXPECT_EQ(Items(form->SizeComboBox),
              (QStringList{"8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "22", "24"}));
    ChooseFont(*form, 2);
    EXPECT_EQ(Items(form->SizeComboBox), (QStringList{"12", "24"}));
    ChooseFont(*form, 3);
    EXPECT_EQ(Items(form->SizeComboBox),
              (QStringList{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24"}));
}

TEST(SizeListTest, ConvertsAtTheScreensPixelsPerInch)
{
    FakeFonts fonts;
    fonts.families = {QStringLiteral("Dina")};
    fonts.reports[QStringLiteral("Dina")] = {{10, 0}, {16, 1}};
    fonts.pixelsPerInch = 120;
    const auto form = ShowForm(fonts);
    EXPECT_EQ(Items(form->SizeComboBox), (QStringList{"6", "9"}));
}

TEST(SizeListTest, AnotherFontKeepsTheSize)
{
    const auto form = ShowForm();
    EnterSizeBox(*form);
    Type(QStringLiteral("9"));
    Press(Qt::Key_Return);
    ASSERT_EQ(SizeColumn(*form), QStringLiteral("   9"));

    BuildCounter builds(*form);
    form->FontComboBox->setFocus();  // leaves the size box: one build
    Press(Qt::Key_End);
    EXPECT_EQ(form->FontComboBox->currentText(), QStringLiteral("Terminal"));
    EXPECT_EQ(Items(form->SizeComboBox).size(), 11);
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("9"));
    Press(Qt::Key_Home);  // "Dina": no 9
    EXPECT_EQ(Items(form->SizeComboBox), (QStringList{"8", "10", "12"}));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("9"));
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("   9"));
    EXPECT_EQ(builds.Count(), 3);
}

TEST(SizeListTest, FontWithoutReportsLeavesTheListEmptyAndTypingWorks)
{
    FakeFonts fonts;
    fonts.families = {QStringLiteral("Raize")};
    const auto form = ShowForm(fonts);
    EXPECT_EQ(form->SizeComboBox->count(), 0);
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("6"));
    EnterSizeBox(*form);
    Type(QStringLiteral("14"));
    Press(Qt::Key_Return);
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("  14"));
}

TEST(SizeBoxTest, RejectedSizeShowsThePreviousOneAgainAndBuilds)
{
    const auto form = ShowForm();
    for (const char* typed : {"0", "-", "x", " "}) {
        EnterSizeBox(*form);
        Type(QLatin1String(typed));
        Press(Qt::Key_Escape);  // closes the list that dropped down
        BuildCounter builds(*form);
        Click(form->Edit);
        EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("6")) << typed;
        EXPECT_EQ(SizeColumn(*form), QStringLiteral("   6")) << typed;
        EXPECT_EQ(builds.Count(), 1) << typed;
    }
}

TEST(SizeBoxTest, TypedSizeWithoutMatchingItemTakesEffectOnEnterAndOnLeaving)
{
    const auto form = ShowForm();  // "Dina": 8, 10, 12
    EnterSizeBox(*form);
    BuildCounter builds(*form);
    Type(QStringLiteral("9"));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("9"));
    EXPECT_EQ(builds.Count(), 0);
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("   6"));
    Press(Qt::Key_Return);
    EXPECT_EQ(builds.Count(), 1);
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("   9"));
    form->Edit->setFocus();
    EXPECT_EQ(builds.Count(), 2);
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("   9"));
}

TEST(SizeBoxTest, TypedSizeThatBeginsAnItemPicksItAtOnce)
{
    const auto form = ShowForm();
    ChooseFont(*form, 3);  // "Terminal": the standard sizes
    EnterSizeBox(*form);
    BuildCounter builds(*form);
    Type(QStringLiteral("9"));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("9"));
    EXPECT_EQ(form->SizeComboBox->ItemIndex(), 1);
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("   9"));
    EXPECT_EQ(builds.Count(), 1);
}

TEST(SizeBoxTest, ListDropsDownAtTheFirstTypedCharacter)
{
    const auto form = ShowForm();
    EnterSizeBox(*form);
    Press(Qt::Key_Backspace);
    EXPECT_FALSE(form->SizeComboBox->view()->isVisible());
    Type(QStringLiteral("1"));
    EXPECT_TRUE(form->SizeComboBox->view()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), form->SizeComboBox->view()->window());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(form->SizeComboBox->view()->isVisible());
}

TEST(SizeBoxTest, CompletesToTheFirstItemAndSelectsTheCompletedPart)
{
    const auto form = ShowForm();  // "Dina": 8, 10, 12
    EnterSizeBox(*form);
    BuildCounter builds(*form);
    Type(QStringLiteral("1"));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("10"));
    EXPECT_EQ(form->SizeComboBox->lineEdit()->selectedText(), QStringLiteral("0"));
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("  10"));
    EXPECT_EQ(builds.Count(), 1);
    Type(QStringLiteral("2"));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("12"));
    EXPECT_EQ(form->SizeComboBox->lineEdit()->selectedText(), QString());
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("  12"));
    EXPECT_EQ(builds.Count(), 2);
    // Completing to the item picked last picks nothing new.
    SelectAll(*form);
    Type(QStringLiteral("1"));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("10"));
    EXPECT_EQ(builds.Count(), 3);
    SelectAll(*form);
    Type(QStringLiteral("1"));
    EXPECT_EQ(builds.Count(), 3);
}

TEST(SizeBoxTest, TakesAtMostTwoTypedCharacters)
{
    const auto form = ShowForm();
    EnterSizeBox(*form);
    Type(QStringLiteral("345"));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("34"));
    Press(Qt::Key_Return);
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("  34"));
}

TEST(SizeBoxTest, PickingAnItemFromTheListTakesItsSize)
{
    const auto form = ShowForm();
    form->SizeComboBox->setFocus();
    form->SizeComboBox->showPopup();
    QAbstractItemView* list = form->SizeComboBox->view();
    BuildCounter builds(*form);
    const QRect item = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("12"));
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("  12"));
    EXPECT_EQ(builds.Count(), 1);
}

TEST(SizeBoxTest, ArrowKeysStepThroughTheItems)
{
    const auto form = ShowForm();
    form->SizeComboBox->setFocus();
    BuildCounter builds(*form);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("10"));
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("  10"));
    Press(Qt::Key_Up);
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("   8"));
    EXPECT_EQ(builds.Count(), 3);
}

TEST(SizeBoxTest, ProgramChangesRaiseNothing)
{
    const auto form = ShowForm();
    BuildCounter builds(*form);
    form->SizeComboBox->SetText(QStringLiteral("11"));
    form->SizeComboBox->SetItems({QStringLiteral("5"), QStringLiteral("11")});
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("11"));
    EXPECT_EQ(form->SizeComboBox->ItemIndex(), -1);
    EXPECT_EQ(builds.Count(), 0);
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("   6"));
}

TEST(SizeBoxTest, LeavingTheBoxWithoutMatchingTextPicksNothing)
{
    const auto form = ShowForm();
    form->SizeComboBox->SetText(QStringLiteral("10"));
    form->SizeComboBox->setFocus();
    BuildCounter builds(*form);
    form->Edit->setFocus();
    // Only the exit builds; the text that names an item is not taken as a pick.
    EXPECT_EQ(builds.Count(), 1);
    EXPECT_EQ(form->SizeComboBox->ItemIndex(), -1);
    EXPECT_EQ(SizeColumn(*form), QStringLiteral("  10"));
}

} // namespace
} // namespace app::testing
