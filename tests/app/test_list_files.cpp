// List files in the window: a list saved from the window rebuilds the window's GIF on the command
// line and in the window again; closing and opening ask before unsaved changes go; undo and redo
// of the list commands and of typing; bad files leave the window as it was and give one line,
// in the window as on the command line.
#include "support_form.h"
#include "support_program.h"

#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/ListBox.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SpinEdit.h"
#include "sign/list/InputError.h"
#include "sign/Names.h"
#include "sign/SignBuild.h"
#include "sign/support_bad_lists.h"

#include "gif/GIFImage.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace app::testing {
namespace {

// Uses the machine's installed fonts, because the GIF this window saves is compared byte for byte
// with one rendered by a separate process.
std::unique_ptr<TMainForm> ShowRealForm()
{
    auto form = std::make_unique<TMainForm>(sign::FontSource::Installed());
    form->show();
    form->activateWindow();
    // A fatal ASSERT cannot stand in a function that returns a value, so a window that never
    // becomes active is recorded as a failure and the form is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
}

// Selecting the old text first makes the first key replace it. An empty text sends no keys and so
// leaves the field as it was.
void TypeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Picks the item by keys, as a user would: Home goes to the first entry, then one Down for each
// position. The box therefore passes through the entries before the wanted one.
void Choose(ComboBox* box, const QString& item)
{
    const int index = box->Items().indexOf(item);
    // An unknown item gives -1 and stops here. A fatal failure in a helper ends just the helper;
    // the calling test runs on.
    ASSERT_GE(index, 0) << item.toStdString();
    box->setFocus();
    Press(Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        Press(Qt::Key_Down);
    ASSERT_EQ(box->currentText(), item);
}

// Sends the keys to whichever widget has the focus, not to the form, so a test also shows that a
// shortcut works from that widget. The caller has to set the focus first.
void Keys(QKeyCombination keys)
{
    QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
}

// Clicks Save and answers the GIF's file dialog with path.
void SaveGif(TMainForm& form, const QString& path)
{
    // The timer keeps ticking while a dialog closes, so each dialog is remembered and answered
    // once. A QPointer turns null when its dialog is deleted, so a later dialog at the same
    // address is not taken for an answered one.
    QList<QPointer<QWidget>> answered;
    QTimer watcher;
    watcher.setInterval(10);
    // The dialog is modal and holds up the click on Save, so its answer has to come from a timer
    // that runs in the dialog's own event loop.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered.contains(dialog))
            return;
        answered.append(dialog);
        // This is the object name of the name field inside Qt's own file dialog. A native dialog
        // has no such child, and findChild would return null.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        // QFileDialog makes accept() protected, while QDialog has it public. The call is virtual,
        // so the file dialog's own accept() still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    // Has to run before the click, which does not return until the dialog has been answered.
    watcher.start();
    Click(form.SaveButton);
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
}

// The preview's picture as Save writes it.
QByteArray PictureBytes(TMainForm& form, const QString& path)
{
    // Picture() is dereferenced unchecked, so the form must have built a picture before this is
    // called.
    sign::SaveSign(*form.Image->Picture(), path, form.Image->Look().color);
    return FileBytes(path);
}

// Counts the questions and gives one answer.
struct Question {
    int asked = 0;
    // Cancel is the default so that an unexpected question stops the close or the open, and the
    // test notices.
    TMainForm::SaveChanges answer = TMainForm::SaveChanges::Cancel;

    void AnswerFor(TMainForm& form)
    {
        // The callback keeps a pointer to this object, so it must not be called once the Question
        // is gone. It reads answer at the time of the call, which lets a test change the answer
        // between two attempts.
        form.AskSaveChanges = [this] {
            ++asked;
            return answer;
        };
    }
};

// Makes the same GIF three ways, from the window, from the command line and from a window that
// opened the saved list, and requires equal bytes.
TEST(ListFileWindowTest, ASavedListRebuildsTheWindowsGifOnTheCommandLineAndInTheWindow)
{
    QTemporaryDir dir;
    const QString listFile = dir.filePath(QStringLiteral("sign.marquell"));
    const QString windowGif = dir.filePath(QStringLiteral("window.gif"));
    QByteArray savedList;
    {
        // The form lives in a scope of its own, so what the later steps know of the list comes
        // from the saved file.
        const auto form = ShowRealForm();
        form->AskListFile = [&](TMainForm::ListDialog dialog) {
            EXPECT_EQ(dialog, TMainForm::ListDialog::Save);
            return listFile;
        };
        TypeInto(form->Edit, QStringLiteral("First message"));
        // Insert selects the copy it makes, so the text and effect that follow go into the second
        // message and the first keeps its own.
        Click(form->InsertButton);
        TypeInto(form->Edit, QStringLiteral("Second"));
        Choose(form->EffectComboBox, QStringLiteral("Wipe left"));
        TypeInto(form->WidthEdit, QStringLiteral("6"));
        TypeInto(form->DelayEdit, QStringLiteral("3"));
        Click(form->AllMessagesCheckBox);
        // There are changes by now, but the list has no file yet, so the title is the bare prefix.
        EXPECT_EQ(form->windowTitle(), sign::TitlePrefix);
        form->Edit->setFocus();
        Keys(Qt::CTRL | Qt::Key_S);
        savedList = FileBytes(listFile);
        ASSERT_TRUE(savedList.startsWith("marquell-list 1\n"));
        // windowTitle() returns the text as it was set, with Qt's [*] placeholder still in it. Qt
        // shows an asterisk there while the window is modified.
        EXPECT_EQ(form->windowTitle(), sign::TitlePrefix + listFile + QStringLiteral("[*]"));
        EXPECT_FALSE(form->isWindowModified());
        SaveGif(*form, windowGif);
        // Saving the GIF must not change which list file the window belongs to.
        EXPECT_EQ(form->windowTitle(), sign::TitlePrefix + listFile + QStringLiteral("[*]"));

        Question question;
        question.AnswerFor(*form);
        // The offscreen platform leaves the closed file dialog the active window.
        QApplication::setActiveWindow(form.get());
        form->ListBox->setFocus();
        Keys(Qt::CTRL | Qt::Key_Q);
        // Nothing has changed since Ctrl+S, and saving a GIF does not count as a change, so
        // closing asks nothing.
        EXPECT_EQ(question.asked, 0);
        EXPECT_FALSE(form->isVisible());
    }

    const QString commandGif = dir.filePath(QStringLiteral("command.gif"));
    const Outcome run = RunProgram(QStringLiteral(MARQUELL_PROGRAM),
                                   {QStringLiteral("render"), QStringLiteral("--all"), listFile, QStringLiteral("-o"), commandGif});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    const QByteArray window = FileBytes(windowGif);
    // Two empty files would compare equal below, so the GIF must first be shown to have content.
    ASSERT_FALSE(window.isEmpty());
    // Compared inside EXPECT_TRUE so that a failure does not print the binary content of both
    // files.
    EXPECT_TRUE(FileBytes(commandGif) == window);

    const auto again = ShowRealForm();
    again->OpenList(listFile);
    EXPECT_EQ(again->ListBox->Count(), 2);
    EXPECT_EQ(again->WidthEdit->Value(), 6);
    EXPECT_EQ(again->DelayEdit->Value(), 3);
    EXPECT_TRUE(again->AllMessagesCheckBox->isChecked());
    // Loading fills the controls, and that must not count as an edit. On failure the list as it
    // would be saved now is printed beside the saved one.
    EXPECT_FALSE(again->isWindowModified()) << sign::FormatList(again->CurrentList()).toStdString() << "\n" << savedList.toStdString();
    const QString againGif = dir.filePath(QStringLiteral("again.gif"));
    SaveGif(*again, againGif);
    EXPECT_TRUE(FileBytes(againGif) == window);
    again->SaveListClick();
    // Reading the list and writing it again has to give the same bytes.
    EXPECT_EQ(FileBytes(listFile), savedList);
}

TEST(ListFileWindowTest, ClosingWithAChangeAsksAndCancelKeepsEverything)
{
    const auto form = ShowForm();
    Question question;
    question.AnswerFor(*form);
    TypeInto(form->Edit, QStringLiteral("Keep me"));
    Click(form->InsertButton);
    const QStringList lines = Lines(*form);

    form->Edit->setFocus();
    Keys(Qt::CTRL | Qt::Key_Q);
    EXPECT_EQ(question.asked, 1);
    EXPECT_TRUE(form->isVisible());
    // Ctrl+Q and close() lead to the same question, so the count goes from 1 to 2. close() returns
    // false when the window refuses.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(question.asked, 2);
    EXPECT_EQ(Lines(*form), lines);

    question.answer = TMainForm::SaveChanges::Discard;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(question.asked, 3);
    EXPECT_FALSE(form->isVisible());
}

TEST(ListFileWindowTest, TheStartUpWindowClosesWithoutAsking)
{
    const auto form = ShowForm();
    Question question;
    question.AnswerFor(*form);
    // Clicking the one line, which is already selected, loads it again and must not count as a
    // change.
    ClickLine(*form, 0);
    Keys(Qt::CTRL | Qt::Key_Q);
    EXPECT_EQ(question.asked, 0);
    EXPECT_FALSE(form->isVisible());
}

TEST(ListFileWindowTest, SaveAsksForANameAndACancelledNameKeepsTheWindowOpen)
{
    const auto form = ShowForm();
    Question question;
    question.answer = TMainForm::SaveChanges::Save;
    question.AnswerFor(*form);
    int named = 0;
    form->AskListFile = [&](TMainForm::ListDialog) {
        ++named;
        // An empty path stands for a cancelled file dialog. The answer was Save, but nothing could
        // be saved, so the close has to be given up as well.
        return QString();
    };
    TypeInto(form->Edit, QStringLiteral("Unsaved"));
    EXPECT_FALSE(form->close());
    EXPECT_EQ(named, 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Edit->text(), QStringLiteral("Unsaved"));
}

TEST(ListFileWindowTest, OpeningAnotherListAsksFirst)
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.marquell"));
    WriteFile(other, "marquell-list 1\nmessage \"Hold\" \"Dina\" 8 \"Bold\" \"Other\"\n");
    const auto form = ShowForm();
    Question question;
    question.AnswerFor(*form);
    TypeInto(form->Edit, QStringLiteral("Mine"));
    form->OpenList(other);
    EXPECT_EQ(question.asked, 1);
    // The default answer is Cancel, so the first OpenList returns without touching the window.
    EXPECT_EQ(form->Edit->text(), QStringLiteral("Mine"));
    question.answer = TMainForm::SaveChanges::Discard;
    form->OpenList(other);
    EXPECT_EQ(Lines(*form), QStringList{QStringLiteral("Hold        Dina           8   Bold          Other")});
    EXPECT_EQ(form->windowTitle(), sign::TitlePrefix + other + QStringLiteral("[*]"));
    // Open is a step of its own.
    form->Edit->setFocus();
    Keys(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(form->Edit->text(), QStringLiteral("Mine"));
    // Undoing the open brings back text that was never saved, so the window counts as modified
    // again.
    EXPECT_TRUE(form->isWindowModified());
}

TEST(ListFileWindowTest, DeleteThenUndoGivesBackTheListAndTheGifAndRedoDeletesAgain)
{
    QTemporaryDir dir;
    const auto form = ShowForm();
    Click(form->AnimateCheckBox);
    Click(form->AllMessagesCheckBox);
    TypeInto(form->Edit, QStringLiteral("One"));
    form->ListBox->setFocus();
    // The Insert key in the list does the work of the Insert button, which is used for the next
    // message.
    Press(Qt::Key_Insert);
    TypeInto(form->Edit, QStringLiteral("Two"));
    Click(form->InsertButton);
    TypeInto(form->Edit, QStringLiteral("Three"));
    // The middle line is deleted, so undo has to put it back at index 1 between two neighbours and
    // not simply at the end.
    ClickLine(*form, 1);
    const QStringList lines = Lines(*form);
    ASSERT_EQ(lines.size(), 3);
    const QByteArray gif = PictureBytes(*form, dir.filePath(QStringLiteral("before.gif")));

    form->ListBox->setFocus();
    Press(Qt::Key_Delete);
    EXPECT_EQ(Lines(*form), (QStringList{lines[0], lines[2]}));
    Keys(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(Lines(*form), lines);
    // Undo restores the selection and the controls too. The picture compared below depends on
    // them.
    EXPECT_EQ(form->ListBox->ItemIndex(), 1);
    EXPECT_EQ(form->Edit->text(), QStringLiteral("Two"));
    EXPECT_TRUE(PictureBytes(*form, dir.filePath(QStringLiteral("undone.gif"))) == gif);

    Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(Lines(*form), (QStringList{lines[0], lines[2]}));
    // Undone once more so that Ctrl+Y can be shown to redo the same step as Ctrl+Shift+Z.
    Keys(Qt::CTRL | Qt::Key_Z);
    Keys(Qt::CTRL | Qt::Key_Y);
    EXPECT_EQ(Lines(*form), (QStringList{lines[0], lines[2]}));
}

TEST(ListFileWindowTest, ABurstOfTypingIsOneStepAndEachFieldAnother)
{
    const auto form = ShowForm();
    const QString start = form->Edit->text();
    Choose(form->EffectComboBox, QStringLiteral("Hold"));
    form->Edit->setFocus();
    // Moves the cursor to the end without selecting, so the typed letters are added and do not
    // replace a selection.
    form->Edit->end(false);
    QTest::keyClicks(form->Edit, QStringLiteral("abc"));
    EXPECT_EQ(form->Edit->text(), start + QStringLiteral("abc"));
    // From the text field the keys reach the window's history, not the field's own.
    Keys(Qt::CTRL | Qt::Key_Z);
    // One undo takes back all three letters and leaves the effect, which was a step before them.
    EXPECT_EQ(form->Edit->text(), start);
    EXPECT_EQ(form->EffectComboBox->currentText(), QStringLiteral("Hold"));
    Keys(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(form->EffectComboBox->currentText(), QStringLiteral("Rotate"));
    EXPECT_FALSE(form->UndoStack->canUndo());
    // With both steps undone the form is back at its start-up state and has nothing to save.
    EXPECT_FALSE(form->HasUnsavedChanges());
    Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    // Redo runs in the order of the edits: the first brings back the effect, the second the
    // letters.
    EXPECT_EQ(form->Edit->text(), start + QStringLiteral("abc"));
    EXPECT_EQ(form->EffectComboBox->currentText(), QStringLiteral("Hold"));
}

class BadListWindowTest : public ::testing::TestWithParam<sign::testing::BadList> {};

TEST_P(BadListWindowTest, LeavesTheListAsItWasAndSaysWhyInOneLine)
{
    const sign::testing::BadList& c = GetParam();
    QTemporaryDir dir;
    // A case with a path of its own uses it as it stands. Otherwise the bad file is made in the
    // temporary folder.
    QString path = c.path ? QString::fromLatin1(c.path) : dir.filePath(QStringLiteral("bad.marquell"));
    if (c.sparseSize > 0) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Setting the length alone makes a large file without writing its content.
        ASSERT_TRUE(file.resize(c.sparseSize));
    } else if (!c.path)
        WriteFile(path, c.bytes);
    QString expected = c.message;
    // The temporary folder has a new name on each run, so the expected message carries LIST where
    // the path belongs.
    expected.replace(QStringLiteral("LIST"), path);

    const auto form = ShowForm();
    // This is an unsaved change, so a question would be due. That none is asked shows the file is
    // read and refused before the user is troubled.
    TypeInto(form->Edit, QStringLiteral("Untouched"));
    const QStringList lines = Lines(*form);
    const QString title = form->windowTitle();
    Question question;
    question.AnswerFor(*form);
    try {
        form->OpenList(path);
        // Reached if OpenList does not throw. An exception of another type leaves the test and is
        // reported by gtest as a failure.
        ADD_FAILURE() << "opened";
    } catch (const sign::InputError& error) {
        EXPECT_EQ(std::string(error.what()), expected.toStdString());
    }
    EXPECT_EQ(question.asked, 0);
    EXPECT_EQ(Lines(*form), lines);
    EXPECT_EQ(form->windowTitle(), title);

    const QString out = dir.filePath(QStringLiteral("out.gif"));
    const Outcome run = RunProgram(QStringLiteral(MARQUELL_PROGRAM),
                                   {QStringLiteral("render"), path, QStringLiteral("-o"), out});
    EXPECT_EQ(run.exitCode, 2);
    // The command line gives the window's message with the program's name before it and one line
    // end after it.
    EXPECT_EQ(run.err.toStdString(), ("marquell: " + expected + QLatin1Char('\n')).toStdString());
    EXPECT_FALSE(QFile::exists(out));
}

// The suite has no prefix, and each case takes its name from the table, so those names have to be
// unique and valid in a gtest name.
INSTANTIATE_TEST_SUITE_P(, BadListWindowTest, ::testing::ValuesIn(sign::testing::BadLists()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListFileWindowTest, RecentListsAndADroppedFileOpen)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.marquell"));
    const QString second = dir.filePath(QStringLiteral("second.marquell"));
    WriteFile(first, "marquell-list 1\nwidth 2\nmessage \"Hold\" \"Dina\" 8 \"Bold\" \"First\"\n");
    WriteFile(second, "marquell-list 1\nwidth 3\nmessage \"Flash\" \"Dina\" 10 \"Regular\" \"Second\"\n");
    {
        const auto form = ShowForm();
        form->OpenList(first);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(second)});
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        // In a real drag Qt delivers a drop only to a target that accepted the drag, so acceptance
        // is checked apart from the drop.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        EXPECT_EQ(form->Edit->text(), QStringLiteral("Second"));
        EXPECT_EQ(form->WidthEdit->Value(), 3);
    }
    // Kept in the user's config folder, which the tests point at a folder of their own.
    const auto later = ShowForm();
    QStringList recent;
    for (const QAction* item : later->RecentListsMenu->actions())
        recent.append(item->text());
    // The newest list comes first. Just two entries are compared, since the menu may also hold
    // lists opened earlier.
    EXPECT_EQ(recent.mid(0, 2), (QStringList{second, first}));
    later->RecentListsMenu->actions().at(1)->trigger();
    EXPECT_EQ(later->Edit->text(), QStringLiteral("First"));
    EXPECT_EQ(later->ListPath(), first);
}

TEST(CommandLineInputTest, AnArgumentThatIsNoUtf8IsRefusedWithItsOffset)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.gif"));
    // A QString cannot carry a lone invalid byte, so the shell's printf makes it: octal 377 is
    // 0xff. exec replaces the shell, so the exit code and the error text are the program's own. $0
    // is the program and $1 the output path.
    const Outcome run = RunProgram(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("exec \"$0\" render --text \"$(printf 'ab\\377')\" -o \"$1\""),
                                    QStringLiteral(MARQUELL_PROGRAM), out});
    EXPECT_EQ(run.exitCode, 2);
    // Arguments count from render as 1, which makes the text number 3. In it "a" is at offset 0,
    // "b" at 1 and the bad byte at 2.
    EXPECT_EQ(run.err, QStringLiteral("marquell: argument 3: not UTF-8 text: byte 0xff at offset 2 is not valid\n"));
    EXPECT_FALSE(QFile::exists(out));
}

TEST(CommandLineInputTest, AListsSettingsYieldToTheOptions)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.marquell"));
    WriteFile(list, "marquell-list 1\nwidth 2\nheight 2\ncolour Red\nmessage \"Hold\" \"Terminal\" 8 \"Regular\" \"Hi\"\n");
    const QString fromList = dir.filePath(QStringLiteral("list.gif"));
    const QString overridden = dir.filePath(QStringLiteral("options.gif"));
    const QString options = dir.filePath(QStringLiteral("plain.gif"));
    const QString program = QStringLiteral(MARQUELL_PROGRAM);
    ASSERT_EQ(RunProgram(program, {"render", list, "-o", fromList}).exitCode, 0);
    ASSERT_EQ(RunProgram(program, {"render", list, "--width", "3", "--colour", "green", "-o", overridden}).exitCode, 0);
    // The same sign without a list file: width and colour as in the options above, height 2 as in
    // the list.
    ASSERT_EQ(RunProgram(program, {"render", "--effect", "Hold", "--font", "Terminal", "--size", "8", "--text", "Hi",
                                   "--width", "3", "--height", "2", "--colour", "green", "-o", options})
                  .exitCode,
              0);
    const QByteArray listed = FileBytes(fromList);
    // The logical screen: 16 x 16 from the list, 24 x 16 with --width 3.
    EXPECT_EQ(listed.mid(6, 4), QByteArray("\x10\x00\x10\x00", 4));
    EXPECT_TRUE(FileBytes(overridden) == FileBytes(options));
}

} // namespace
} // namespace app::testing
