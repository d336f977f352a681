// Which changes raise events: the user's always, the program's only for check boxes and for a
// new text in Edit; and the build each control's event issues.
#include "support_form.h"

#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/ListBox.h"
#include "app/widgets/SizeComboBox.h"
#include "app/widgets/StatusBar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace app::testing {
namespace {

// The parameter is the name Find looks the box up by, so one body runs for each check box.
class CheckBoxTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CheckBoxTest, ClickAndProgramChangeBothBuild)
{
    const auto form = ShowForm();
    auto* box = Find<CheckBox>(*form, GetParam());
    ASSERT_NE(box, nullptr);
    // Read from the form instead of assumed, so the test holds whether a box starts checked or
    // not.
    const bool initial = box->isChecked();
    BuildCounter builds(*form);
    Click(box);
    EXPECT_NE(box->isChecked(), initial);
    EXPECT_EQ(builds.Count(), 1);
    box->setChecked(initial);
    EXPECT_EQ(builds.Count(), 2);
    // Setting the state the box already has is no change, so the count stays at 2.
    box->setChecked(initial);
    EXPECT_EQ(builds.Count(), 2);
    // Press names no widget, so the box needs the focus for Space to toggle it.
    box->setFocus();
    Press(Qt::Key_Space);
    EXPECT_NE(box->isChecked(), initial);
    EXPECT_EQ(builds.Count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Settings, CheckBoxTest,
                         ::testing::Values("AnimateCheckBox", "AllMessagesCheckBox", "Shift8CheckBox",
                                           "VerticalCheckBox"));

TEST(EventsTest, AnimateClearsTheStatusTextBeforeItBuilds)
{
    const auto form = ShowForm();
    form->StatusBar->SetText(QStringLiteral("3 of 12"));
    // A starting value that is not empty: if the button were never clicked, the check for an empty
    // text would fail instead of passing by accident.
    QString textAtBuild = QStringLiteral("no build");
    // The text is read inside the click that issues the build, which shows the order; a check
    // after setChecked returns could not tell clearing before from clearing after.
    QObject::connect(form->RefreshButton, &QPushButton::clicked,
                     [&] { textAtBuild = form->StatusBar->Text(); });
    form->AnimateCheckBox->setChecked(true);
    EXPECT_EQ(textAtBuild, QString());
    EXPECT_EQ(form->StatusBar->Text(), QString());
}

TEST(EventsTest, OtherCheckBoxesLeaveTheStatusText)
{
    const auto form = ShowForm();
    form->StatusBar->SetText(QStringLiteral("3 of 12"));
    form->AllMessagesCheckBox->setChecked(true);
    EXPECT_EQ(form->StatusBar->Text(), QStringLiteral("3 of 12"));
}

TEST(EventsTest, EditBuildsOnEveryNewText)
{
    const auto form = ShowForm();
    BuildCounter builds(*form);
    // With the old text selected the first key replaces it, so the texts are H, Hi and Hi!, one
    // build each. Without this the keys would be added to the old text.
    form->Edit->selectAll();
    QTest::keyClicks(form->Edit, QStringLiteral("Hi!"));
    EXPECT_EQ(builds.Count(), 3);
    EXPECT_TRUE(Lines(*form)[0].endsWith(QStringLiteral("   Hi!")));
    form->Edit->setText(QStringLiteral("Hi!"));
    EXPECT_EQ(builds.Count(), 3);
    // setText is one change however many letters differ, so the count goes from 3 to 4.
    form->Edit->setText(QStringLiteral("Bye"));
    EXPECT_EQ(builds.Count(), 4);
    EXPECT_TRUE(Lines(*form)[0].endsWith(QStringLiteral("   Bye")));
}

TEST(EventsTest, ChoosingAnEffectOrStyleBuilds)
{
    const auto form = ShowForm();
    BuildCounter builds(*form);
    form->EffectComboBox->setFocus();
    Press(Qt::Key_End);
    EXPECT_TRUE(Lines(*form)[0].startsWith(QStringLiteral("Roll down   Dina")));
    Press(Qt::Key_End);  // already chosen: no change, no build
    form->StyleComboBox->setFocus();
    Press(Qt::Key_Down);
    // The style column starts at character 31 and is 14 wide, so Italic is followed by 8 spaces.
    EXPECT_EQ(Lines(*form)[0].mid(31, 14), QStringLiteral("Italic        "));
    EXPECT_EQ(builds.Count(), 2);
}

TEST(EventsTest, ChoosingAFontReloadsTheSizesAndBuilds)
{
    const auto form = ShowForm();
    BuildCounter builds(*form);
    form->FontComboBox->setFocus();
    Press(Qt::Key_Down);
    EXPECT_EQ(form->FontComboBox->currentText(), QStringLiteral("Sheldon"));
    // The list now holds the new font's sizes, and the single build counted below shows that
    // refilling it issues none of its own.
    EXPECT_EQ(Items(form->SizeComboBox), (QStringList{"7", "13"}));
    EXPECT_EQ(Lines(*form)[0].mid(12, 12), QStringLiteral("Sheldon     "));
    EXPECT_EQ(builds.Count(), 1);
}

TEST(EventsTest, ProgramSelectionsRaiseNothing)
{
    const auto form = ShowForm();
    Click(form->InsertButton);
    // Taken after the insert, so the snapshot has both lines and the counter made next starts
    // after that click.
    const QStringList lines = Lines(*form);
    BuildCounter builds(*form);
    form->EffectComboBox->SetItemIndex(4);
    form->FontComboBox->SetItemIndex(2);
    form->StyleComboBox->SetItemIndex(3);
    form->ListBox->SetItemIndex(0);
    form->ListBox->SetLine(1, QStringLiteral("changed"));
    form->ListBox->Exchange(0, 1);
    EXPECT_EQ(builds.Count(), 0);
    EXPECT_EQ(Items(form->SizeComboBox), (QStringList{"8", "10", "12"}));
    // SetLine turns the two lines into lines[0], changed; Exchange then swaps them. A build would
    // have written the selected line over from the controls.
    EXPECT_EQ(Lines(*form), (QStringList{"changed", lines[0]}));
}

TEST(EventsTest, HiddenButtonsNeverShowAndOpenDoesNothing)
{
    const auto form = ShowForm();
    const QStringList lines = Lines(*form);
    BuildCounter builds(*form);
    form->OpenButton->click();
    EXPECT_EQ(builds.Count(), 0);
    EXPECT_EQ(Lines(*form), lines);
    // The same counter does move for this button, so the zero above is not a counter that misses
    // clicks.
    form->RefreshButton->click();
    EXPECT_EQ(builds.Count(), 1);
}

TEST(EventsTest, BuildRewritesTheSelectedLineFromTheControls)
{
    const auto form = ShowForm();
    Click(form->InsertButton);
    form->ListBox->SetLine(1, QStringLiteral("stale"));
    form->ListBox->SetLine(0, QStringLiteral("other"));
    form->RefreshButton->click();
    EXPECT_EQ(Lines(*form)[0], QStringLiteral("other"));
    // The effect fills characters 0 to 11, the font starts at 12, the size ends at 27 and the
    // style starts at 31.
    EXPECT_TRUE(Lines(*form)[1].startsWith(QStringLiteral("Rotate      Dina           6   Regular")));
}

} // namespace
} // namespace app::testing
