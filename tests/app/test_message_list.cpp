// The message list: lines written from the controls and loaded back, Insert, Delete, Up and
// Down, and the builds each of them issues.
#include "support_form.h"

#include "app/widgets/ComboBox.h"
#include "app/widgets/ListBox.h"
#include "app/widgets/SizeComboBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace app::testing {
namespace {

// Replaces the text of Edit as the user does: select everything, then type.
void TypeMessage(TMainForm& form, const QString& text)
{
    form.Edit->setFocus();
    form.Edit->selectAll();
    QTest::keyClicks(form.Edit, text);
}

// Three messages "one", "two", "three" with sizes 8, 10, 12; "three" selected.
std::unique_ptr<TMainForm> FormWithThreeMessages()
{
    auto form = ShowForm();
    TypeMessage(*form, QStringLiteral("one"));
    form->SizeComboBox->setFocus();
    Press(Qt::Key_Down);  // picks "8"
    for (const char* text : {"two", "three"}) {
        // The copy takes over the size of the line before it, so one Down in the size box moves on
        // by one entry: 8, then 10, then 12.
        Click(form->InsertButton);
        TypeMessage(*form, QLatin1String(text));
        form->SizeComboBox->setFocus();
        Press(Qt::Key_Down);
    }
    form->Edit->setFocus();  // leaving the size box builds once more
    return form;
}

QString Message(const QString& line)
{
    // The text starts after the fixed columns: effect 12, font 12, size 4, a gap of 3 and style 14
    // make 45. It is taken as it stands, leading blanks included.
    return line.mid(45);
}

QStringList Messages(TMainForm& form)
{
    QStringList messages;
    for (const QString& line : Lines(form))
        messages.append(Message(line));
    return messages;
}

// Checks the set-up that other tests here build on. The size stands right-aligned in the four
// columns from 24.
TEST(MessageListTest, SetUpGivesThreeDifferentMessages)
{
    const auto form = FormWithThreeMessages();
    EXPECT_EQ(Messages(*form), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(Lines(*form)[0].mid(24, 4), QStringLiteral("   8"));
    EXPECT_EQ(Lines(*form)[1].mid(24, 4), QStringLiteral("  10"));
    EXPECT_EQ(Lines(*form)[2].mid(24, 4), QStringLiteral("  12"));
    EXPECT_EQ(form->ListBox->ItemIndex(), 2);
}

TEST(MessageListTest, InsertCopiesTheLineSelectsTheCopyAndFocusesTheList)
{
    const auto form = ShowForm();
    const QString first = Lines(*form)[0];
    // Counting starts once the form is shown, so the builds of start-up are left out.
    BuildCounter builds(*form);
    Click(form->InsertButton);
    EXPECT_EQ(Lines(*form), (QStringList{first, first}));
    EXPECT_EQ(form->ListBox->ItemIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), form->ListBox);
    EXPECT_EQ(builds.Count(), 1);

    form->Edit->setFocus();
    // Insert moved the focus to the list. End drops any selection in Edit, so the "!" is added to
    // the text and does not replace it.
    QTest::keyClick(form->Edit, Qt::Key_End);
    QTest::keyClicks(form->Edit, QStringLiteral("!"));
    // The copy is a line of its own: editing it leaves the first one alone.
    EXPECT_EQ(Lines(*form)[0], first);
    EXPECT_EQ(Lines(*form)[1], first + QLatin1Char('!'));
}

TEST(MessageListTest, DeleteOfTheOnlyLineDoesNothing)
{
    const auto form = ShowForm();
    const QStringList before = Lines(*form);
    BuildCounter builds(*form);
    // The list must keep at least one line, so Delete changes nothing here and does not build
    // either.
    Click(form->DeleteButton);
    EXPECT_EQ(Lines(*form), before);
    EXPECT_EQ(form->ListBox->ItemIndex(), 0);
    EXPECT_EQ(builds.Count(), 0);
}

TEST(MessageListTest, DeleteOfTheLastLineLoadsTheNewLastLine)
{
    const auto form = FormWithThreeMessages();
    BuildCounter builds(*form);
    // "three" at index 2 is selected. No line follows it, so the selection falls back to index 1.
    Click(form->DeleteButton);
    EXPECT_EQ(Messages(*form), (QStringList{"one", "two"}));
    EXPECT_EQ(form->ListBox->ItemIndex(), 1);
    EXPECT_EQ(form->Edit->text(), QStringLiteral("two"));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("10"));
    // One build from the changed text of Edit, one after the sizes are reloaded.
    EXPECT_EQ(builds.Count(), 2);
    // Loading the controls must not write a size left over from the deleted message into the line.
    EXPECT_EQ(Lines(*form)[1].mid(24, 4), QStringLiteral("  10"));
}

TEST(MessageListTest, DeleteOfAnotherLineLoadsTheLineThatFollowed)
{
    const auto form = FormWithThreeMessages();
    ClickLine(*form, 0);
    Click(form->DeleteButton);
    EXPECT_EQ(Messages(*form), (QStringList{"two", "three"}));
    // The index stays 0 while the next line moves up into it.
    EXPECT_EQ(form->ListBox->ItemIndex(), 0);
    EXPECT_EQ(form->Edit->text(), QStringLiteral("two"));
}

TEST(MessageListTest, DeleteOfALineLikeTheOneSelectedBuildsOnce)
{
    const auto form = ShowForm();
    Click(form->InsertButton);
    BuildCounter builds(*form);
    Click(form->DeleteButton);
    EXPECT_EQ(Lines(*form).size(), 1);
    // Both lines are equal, so loading the remaining one does not change the text of Edit and the
    // build from that change does not happen. The one after the sizes remains.
    EXPECT_EQ(builds.Count(), 1);
}

TEST(MessageListTest, UpAndDownDoNothingAtTheEnds)
{
    const auto form = FormWithThreeMessages();
    const QStringList before = Lines(*form);
    BuildCounter builds(*form);
    Click(form->DownButton);
    ClickLine(*form, 0);
    // This count also covers the click on Down at the last line, so the 2 expected below shows
    // that Down added no build.
    const int afterClick = builds.Count();
    Click(form->UpButton);
    EXPECT_EQ(Lines(*form), before);
    EXPECT_EQ(form->ListBox->ItemIndex(), 0);
    EXPECT_EQ(builds.Count(), afterClick);
    EXPECT_EQ(afterClick, 2);  // the click on line 0: its text and its sizes
}

TEST(MessageListTest, UpAndDownCarryTheSelectionWithTheMessage)
{
    const auto form = FormWithThreeMessages();
    const QStringList before = Lines(*form);
    BuildCounter builds(*form);
    Click(form->UpButton);
    // The indexes trace the moves: "three" goes from 2 to 1, then to 0, and the two Downs bring it
    // back to 2.
    EXPECT_EQ(Lines(*form), (QStringList{before[0], before[2], before[1]}));
    EXPECT_EQ(form->ListBox->ItemIndex(), 1);
    Click(form->UpButton);
    EXPECT_EQ(Lines(*form), (QStringList{before[2], before[0], before[1]}));
    EXPECT_EQ(form->ListBox->ItemIndex(), 0);
    Click(form->DownButton);
    Click(form->DownButton);
    EXPECT_EQ(Lines(*form), before);
    EXPECT_EQ(form->ListBox->ItemIndex(), 2);
    // Four moves give one build each. The controls already hold the moved message, so nothing is
    // loaded again.
    EXPECT_EQ(builds.Count(), 4);
    // The controls still hold the moved message and edit it where it now stands.
    QTest::keyClicks(form->Edit, QStringLiteral("?"));
    EXPECT_EQ(Messages(*form), (QStringList{"one", "two", "three?"}));
}

TEST(MessageListTest, ClickingALineLoadsItIntoTheControls)
{
    // This set has a font with two-word names, so the cut at 12 characters is part of the test.
    auto fonts = SomeFonts();
    const auto form = ShowForm(fonts);
    form->EffectComboBox->setFocus();
    Press(Qt::Key_Down);  // "Hold"
    form->FontComboBox->setFocus();
    Press(Qt::Key_Down);  // "Sheldon"
    Press(Qt::Key_Down);  // "Sheldon Narrow"
    form->StyleComboBox->setFocus();
    Press(Qt::Key_End);   // "Bold Italic"
    // The leading blanks show that the text is not trimmed when the line is read back.
    TypeMessage(*form, QStringLiteral("  two blanks first"));
    const QString edited = Lines(*form)[0];
    EXPECT_EQ(edited, QStringLiteral("Hold        Sheldon Narr   6   Bold Italic     two blanks first"));

    Click(form->InsertButton);
    form->EffectComboBox->setFocus();
    Press(Qt::Key_Home);
    form->FontComboBox->setFocus();
    Press(Qt::Key_Home);
    TypeMessage(*form, QStringLiteral("other"));
    ASSERT_NE(Lines(*form)[1], edited);

    BuildCounter builds(*form);
    ClickLine(*form, 0);
    EXPECT_EQ(form->EffectComboBox->currentText(), QStringLiteral("Hold"));
    EXPECT_EQ(form->FontComboBox->currentText(), QStringLiteral("Sheldon Narrow"));
    EXPECT_EQ(Items(form->SizeComboBox), QStringList{QStringLiteral("9")});
    // The font offers just 9, yet the box shows 6: a size from the line is kept even when the list
    // of sizes does not have it.
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("6"));
    EXPECT_EQ(form->StyleComboBox->currentText(), QStringLiteral("Bold Italic"));
    EXPECT_EQ(form->Edit->text(), QStringLiteral("  two blanks first"));
    // Filling the controls one after the other must not write a half-loaded state back into the
    // line.
    EXPECT_EQ(Lines(*form)[0], edited);
    EXPECT_EQ(builds.Count(), 2);
}

TEST(MessageListTest, KeyboardSelectionLoadsTheLineToo)
{
    const auto form = FormWithThreeMessages();
    form->ListBox->setFocus();
    BuildCounter builds(*form);
    // Moving by key takes the same path as a click: the text and the sizes each give a build.
    Press(Qt::Key_Up);
    EXPECT_EQ(form->ListBox->ItemIndex(), 1);
    EXPECT_EQ(form->Edit->text(), QStringLiteral("two"));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("10"));
    EXPECT_EQ(builds.Count(), 2);
}

// Font names longer than 12 characters are cut in the line and found again when it is read.
struct LongFontCase {
    QString font;
    QString column;  // columns 13-24
};

class LongFontTest : public ::testing::TestWithParam<LongFontCase> {};

TEST_P(LongFontTest, CutNameFindsTheFullName)
{
    FakeFonts fonts;
    // The long name is the last of two families, so End selects it and Home selects the other.
    fonts.families = {QStringLiteral("PC8X8"), GetParam().font};
    const auto form = ShowForm(fonts);
    form->FontComboBox->setFocus();
    Press(Qt::Key_End);
    ASSERT_EQ(form->FontComboBox->currentText(), GetParam().font);
    EXPECT_EQ(Lines(*form)[0].mid(12, 12), GetParam().column);

    Click(form->InsertButton);
    form->FontComboBox->setFocus();
    Press(Qt::Key_Home);
    ClickLine(*form, 0);
    EXPECT_EQ(form->FontComboBox->currentText(), GetParam().font);
}

// The second case is cut right after a blank: "Acknowledge" has 11 letters, so the twelfth
// character is the blank, and the search must cope with it.
INSTANTIATE_TEST_SUITE_P(Fonts, LongFontTest,
                         ::testing::Values(LongFontCase{"ProggySquareSZ", "ProggySquare"},
                                           LongFontCase{"Acknowledge -BRK-", "Acknowledge "},
                                           LongFontCase{"Sheldon Narrow", "Sheldon Narr"}));

TEST(MessageListTest, EarliestFontWithTheNameAsPrefixWins)
{
    const auto form = ShowForm();
    ASSERT_EQ(Items(form->FontComboBox), (QStringList{"Dina", "Sheldon", "Sheldon Narrow", "Terminal"}));
    // "Sheldon" begins the names at 1 and 2, and the lower index wins. "Sheldon Narr" fits the one
    // at 2 alone.
    EXPECT_EQ(form->FindFont(QStringLiteral("Sheldon")), 1);
    EXPECT_EQ(form->FindFont(QStringLiteral("Sheldon Narr")), 2);
    // The search respects case. A name that fits no font gives 0, the same result as a match with
    // the first font, so the caller cannot tell the two apart.
    EXPECT_EQ(form->FindFont(QStringLiteral("sheldon")), 0);
    EXPECT_EQ(form->FindFont(QString()), 0);
    EXPECT_EQ(form->FindFont(QStringLiteral("Terminals")), 0);
}

TEST(MessageListTest, ThousandCharacterTextSurvivesTheRoundTrip)
{
    const auto form = ShowForm();
    QString text;
    for (int i = 0; i < 1000; ++i)
        text.append(QChar(u'a' + i % 26));
    form->Edit->setText(text + QStringLiteral("beyond the limit"));
    // The text is cut at 1000 characters, and the 45 fixed columns before it make 1045.
    EXPECT_EQ(Lines(*form)[0].size(), 1045);
    Click(form->InsertButton);
    form->Edit->setText(QStringLiteral("short"));
    ClickLine(*form, 0);
    EXPECT_EQ(form->Edit->text(), text);
    EXPECT_EQ(Lines(*form)[0].size(), 1045);
}

TEST(MessageListTest, TypedSizeGoesIntoTheLineSelectedBeforeTheClick)
{
    const auto form = FormWithThreeMessages();
    form->SizeComboBox->setFocus();
    form->SizeComboBox->lineEdit()->selectAll();
    Type(QStringLiteral("7"));
    Press(Qt::Key_Escape);  // closes the list that dropped down
    // A typed size stays in the box alone until the box loses the focus, so the line still has 12.
    ASSERT_EQ(Lines(*form)[2].mid(24, 4), QStringLiteral("  12"));
    ASSERT_EQ(form->SizeComboBox->Text(), QStringLiteral("7"));
    BuildCounter builds(*form);
    ClickLine(*form, 0);
    EXPECT_EQ(Lines(*form)[2].mid(24, 4), QStringLiteral("   7"));
    EXPECT_EQ(Lines(*form)[0].mid(24, 4), QStringLiteral("   8"));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("8"));
    // Leaving the size box, then the line's text and its sizes.
    EXPECT_EQ(builds.Count(), 3);
}

} // namespace
} // namespace app::testing
