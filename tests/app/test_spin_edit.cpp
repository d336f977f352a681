// The panel and delay fields: whole numbers typed freely, held to their range when the field is
// left, stepped by keys and buttons, and a build for every change of their text.
#include "support_form.h"

#include "app/widgets/SpinEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace app::testing {
namespace {

// Focuses the field with its text selected, ready to be typed over.
void EnterField(SpinEdit* field)
{
    field->setFocus();
    field->selectAll();
}

TEST(SpinEditTest, EveryKeystrokeBuildsAndTheRangeHoldsOnlyOnLeaving)
{
    const auto form = ShowForm();
    EnterField(form->WidthEdit);
    BuildCounter builds(*form);
    Type(QStringLiteral("25"));
    EXPECT_EQ(form->WidthEdit->text(), QStringLiteral("25"));
    EXPECT_EQ(form->WidthEdit->Value(), 25);
    EXPECT_EQ(builds.Count(), 2);
    Press(Qt::Key_Tab);
    EXPECT_EQ(form->WidthEdit->text(), QStringLiteral("20"));
    EXPECT_EQ(builds.Count(), 3);

    EnterField(form->HeightEdit);
    Type(QStringLiteral("0"));
    EXPECT_EQ(form->HeightEdit->Value(), 0);
    Press(Qt::Key_Tab);
    EXPECT_EQ(form->HeightEdit->text(), QStringLiteral("1"));
}

TEST(SpinEditTest, LeavingAFieldInRangeChangesNothing)
{
    const auto form = ShowForm();
    EnterField(form->DelayEdit);
    Type(QStringLiteral("50"));
    BuildCounter builds(*form);
    Press(Qt::Key_Tab);
    EXPECT_EQ(form->DelayEdit->text(), QStringLiteral("50"));
    EXPECT_EQ(builds.Count(), 0);
}

TEST(SpinEditTest, TextThatIsNoWholeNumberCountsAsOneAndStays)
{
    const auto form = ShowForm();
    for (const char* typed : {"", "-", "+", "1.5", "--"}) {
        EnterField(form->WidthEdit);
        Press(Qt::Key_Delete);
        Type(QLatin1String(typed));
        EXPECT_EQ(form->WidthEdit->Value(), 1) << typed;
        BuildCounter builds(*form);
        Press(Qt::Key_Tab);
        EXPECT_EQ(form->WidthEdit->text(), QLatin1String(typed));
        EXPECT_EQ(builds.Count(), 0) << typed;
    }
}

TEST(SpinEditTest, OnlyNumberCharactersCanBeTyped)
{
    const auto form = ShowForm();
    EnterField(form->DelayEdit);
    const QString separator = form->DelayEdit->locale().decimalPoint();
    Type(QStringLiteral("a1 b-x+Z") + separator + QStringLiteral("/9"));
    EXPECT_EQ(form->DelayEdit->text(), QStringLiteral("1-+") + separator + QStringLiteral("9"));
    BuildCounter builds(*form);
    Press(Qt::Key_Return);
    EXPECT_EQ(builds.Count(), 0);
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Home);
    Press(Qt::Key_Delete);
    EXPECT_EQ(form->DelayEdit->text(), QStringLiteral("-+") + separator);
    EXPECT_EQ(builds.Count(), 2);
}

TEST(SpinEditTest, ArrowKeysStepWithinTheRange)
{
    const auto form = ShowForm();
    form->HeightEdit->setFocus();
    BuildCounter builds(*form);
    Press(Qt::Key_Down);
    EXPECT_EQ(form->HeightEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(builds.Count(), 0);
    for (int i = 0; i < 6; ++i)
        Press(Qt::Key_Up);
    EXPECT_EQ(form->HeightEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(builds.Count(), 4);
    Press(Qt::Key_Down);
    EXPECT_EQ(form->HeightEdit->text(), QStringLiteral("4"));

    EnterField(form->WidthEdit);
    Type(QStringLiteral("-"));
    Press(Qt::Key_Up);
    EXPECT_EQ(form->WidthEdit->text(), QStringLiteral("2"));
    EnterField(form->WidthEdit);
    Type(QStringLiteral("99"));
    Press(Qt::Key_Down);
    EXPECT_EQ(form->WidthEdit->text(), QStringLiteral("20"));
}

TEST(SpinEditTest, SpinButtonsStepAndFocusTheField)
{
    const auto form = ShowForm();
    auto* up = form->DelayEdit->findChild<QAbstractButton*>(QStringLiteral("SpinUpButton"));
    auto* down = form->DelayEdit->findChild<QAbstractButton*>(QStringLiteral("SpinDownButton"));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    BuildCounter builds(*form);
    Click(up);
    EXPECT_EQ(form->DelayEdit->text(), QStringLiteral("6"));
    EXPECT_EQ(QApplication::focusWidget(), form->DelayEdit);
    Click(down);
    Click(down);
    EXPECT_EQ(form->DelayEdit->text(), QStringLiteral("4"));
    EXPECT_EQ(builds.Count(), 3);
    for (int i = 0; i < 5; ++i)
        Click(down);
    EXPECT_EQ(form->DelayEdit->text(), QStringLiteral("1"));
}

TEST(SpinEditTest, ProgramChangeOfTheTextBuildsOnlyWhenItDiffers)
{
    const auto form = ShowForm();
    BuildCounter builds(*form);
    form->WidthEdit->setText(QStringLiteral("4"));
    EXPECT_EQ(builds.Count(), 0);
    form->WidthEdit->setText(QStringLiteral("7"));
    EXPECT_EQ(builds.Count(), 1);
    form->WidthEdit->SetValue(30);
    EXPECT_EQ(form->WidthEdit->text(), QStringLiteral("20"));
    EXPECT_EQ(builds.Count(), 2);
}

} // namespace
} // namespace app::testing
