// `marquell render`, the real program started with no display, against the real window driven
// with key and mouse events: for the same messages and settings the two files are the same
// bytes, and both decoders read them back. Then the errors, the help, the version, the font list.
#include "support_form.h"
#include "support_program.h"

#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "sign/FontSource.h"
#include "app/widgets/ListBox.h"
#include "sign/Names.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SizeComboBox.h"
#include "app/widgets/SpinEdit.h"
#include "gif/GIFImage.h"
#include "gif/support_decode.h"
#include "render/MessageLine.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace app::testing {
namespace {

// The real program, as a script runs it: no display of any kind in its environment.
Outcome Marquell(const QStringList& arguments, const QByteArray& input = {})
{
    // The input reaches the program's standard input and matters only to a run that names "-" as
    // its list. No environment is passed here, so the default of RunProgram applies; the language
    // tests pass their own.
    return RunProgram(QStringLiteral(MARQUELL_PROGRAM), arguments, input);
}

// Builds the message for a failed byte comparison, which is easier to use than a dump of two whole
// files. It walks the common prefix, so when one array is the start of the other the offset is the
// shorter length: 10 bytes against 12 with the first ten equal report offset 10.
std::string FirstDifference(const QByteArray& actual, const QByteArray& expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return QStringLiteral("%1 bytes, the window's %2; first difference at offset %3")
        .arg(actual.size())
        .arg(expected.size())
        .arg(at)
        .toStdString();
}

// ---- The window, driven as a user drives it ----

std::unique_ptr<TMainForm> ShowRealForm()
{
    // Key presses go to whatever has the focus, so the window must be active before a helper types
    // into it. The wait is checked with EXPECT because gtest's ASSERT macros return without a
    // value and cannot stand in a function that returns the form.
    auto form = std::make_unique<TMainForm>(sign::FontSource::Installed());
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
}

// Chooses an item of a drop-down list with the keyboard.
void Choose(ComboBox* box, const QString& item)
{
    // The position in the item list is also the number of Down presses needed from the top, so the
    // choice goes through the same key handling as a user's. A name that is not offered gives -1
    // and stops here.
    const int index = box->Items().indexOf(item);
    ASSERT_GE(index, 0) << item.toStdString() << " is not offered";
    box->setFocus();
    // Home gives a known starting point, since the box may stand on any item from an earlier
    // choice. An item at index 3 is then reached with Home and three times Down.
    Press(Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        Press(Qt::Key_Down);
    // Reads the choice back, so a key press that was lost shows up here and not later as an
    // unexplained difference between two files.
    ASSERT_EQ(box->currentText(), item);
}

// Types a text over the field's text; one with letters no key event carries is pasted.
void TypeInto(QLineEdit* field, const QString& text)
{
    // Selecting everything first makes the typed or pasted text replace the old one; otherwise it
    // would be added to it.
    field->setFocus();
    field->selectAll();
    // Plain ASCII is sent key by key. One letter beyond it, as in the case with German and Arabic
    // text, sends the whole text through the clipboard instead.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; })) {
        QTest::keyClicks(field, text);
        return;
    }
    // This replaces what the clipboard held, so a test that relies on the clipboard has to fill it
    // after calling this helper.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// Types a size and confirms it with Enter.
void TypeSize(TMainForm& form, int size)
{
    // The size box is an editable list, so the number goes into its inner line edit and may be one
    // the list does not offer. Events still waiting after the focus change are handled before the
    // digits, so they cannot disturb the selection halfway through the number.
    form.SizeComboBox->setFocus();
    form.SizeComboBox->lineEdit()->selectAll();
    QCoreApplication::processEvents();
    Type(QString::number(size));
    Press(Qt::Key_Return);
}

// One message of a case, as its controls are set in the window and as options of the command.
struct Message {
    // The defaults here are repeated as the default arguments of With(), so a change in one place
    // needs the same change in the other.
    QString effect = QStringLiteral("Rotate");
    QString font = QStringLiteral("Terminal");
    int size = 6;
    QString style = QStringLiteral("Regular");
    QString text = QStringLiteral("Open 9-17");
};

// The test table fills this by position, so the order of the fields is part of its meaning:
// {"Shift8", With("Rotate"), 4, 1, 9, true} is 4 by 1 panels, delay 9 and shift8 set. A new field
// belongs at the end, with a default that leaves the existing rows as they are.
struct Case {
    const char* name;
    Message message;
    int width = 4;   // panels
    int height = 1;
    int delay = 5;
    bool shift8 = false;
    bool noCenter = false;
    // Null leaves the colour alone on both sides: no menu item is triggered and no --colour option
    // is passed.
    const char* colour = nullptr;  // a sign colour chosen from the preview's menu, by name
};

// The fonts are standard names that the font layer maps onto the fonts the install step pins.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Sets the five controls for the line now selected in the list, then checks that this line has the
// text form of the message. The font is chosen before the size because the sizes offered are read
// per font, as the font list test does. To fill a further line, insert it first so that it is the
// selected one.
void EnterMessage(TMainForm& form, const Message& m)
{
    Choose(form.EffectComboBox, m.effect);
    Choose(form.FontComboBox, m.font);
    TypeSize(form, m.size);
    Choose(form.StyleComboBox, m.style);
    TypeInto(form.Edit, m.text);
    // FormatMessageLine writes the same fixed-column line that a list file holds, so this check
    // also proves the window's lines can be written to a file and given to the command unchanged.
    ASSERT_EQ(Lines(form)[form.ListBox->ItemIndex()],
              render::FormatMessageLine(m.effect, m.font, m.size, m.style, m.text));
}

// Expects a form fresh from start-up. The number fields are overwritten, but the check boxes are
// only clicked, which toggles them, so a second call with shift8 or noCenter on the same form
// would switch the setting back.
void EnterSettings(TMainForm& form, const Case& c)
{
    TypeInto(form.WidthEdit, QString::number(c.width));
    TypeInto(form.HeightEdit, QString::number(c.height));
    TypeInto(form.DelayEdit, QString::number(c.delay));
    if (c.shift8)
        Click(form.Shift8CheckBox);
    if (c.noCenter)
        Click(form.VerticalCheckBox);
    if (c.colour) {
        // The menu action is found by its object name, made of the colour's name and "Item":
        // "Amber" looks for "AmberItem". Triggering it needs no open menu, and a misspelt colour
        // fails on the null check instead of leaving the sign white.
        auto* item = form.findChild<QAction*>(QLatin1String(c.colour) + QLatin1String("Item"));
        ASSERT_NE(item, nullptr);
        item->trigger();
    }
}

// The command's side of EnterSettings. Both must cover the same fields of Case, or the two files
// differ for a reason that lies in the test. Width, height and delay are passed even at their
// usual values; the flags and the colour appear only when the case sets them.
QStringList SettingsOptions(const Case& c)
{
    QStringList options = {QStringLiteral("--width"), QString::number(c.width), QStringLiteral("--height"),
                           QString::number(c.height), QStringLiteral("--delay"), QString::number(c.delay)};
    if (c.shift8)
        options << QStringLiteral("--shift8");
    if (c.noCenter)
        options << QStringLiteral("--no-center");
    if (c.colour)
        options << QStringLiteral("--colour") << QLatin1String(c.colour);
    return options;
}

// Names all five properties of the message, so these runs do not depend on the command's own
// defaults. Those are covered by the test that passes nothing but an output file.
QStringList MessageOptions(const Message& m)
{
    return {QStringLiteral("--effect"), m.effect, QStringLiteral("--font"), m.font,   QStringLiteral("--size"),
            QString::number(m.size),    QStringLiteral("--style"), m.style, QStringLiteral("--text"), m.text};
}

// Clicks Save and answers the file dialog with path, as SaveButtonClick asks for a name; prepare
// sets the dialog's other choices first.
void SaveThroughDialog(TMainForm& form, const QString& path, const std::function<void(QFileDialog&)>& prepare = {})
{
    // Remembers the dialogs already answered, since the timer fires again every 10 ms and may do
    // so while a dialog is still being filled in or closed. The guarded pointers turn null when a
    // dialog is destroyed, so a later dialog created at the same address is not mistaken for an
    // answered one.
    QList<QPointer<QWidget>> answered;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Between dialogs there is no modal widget, and another kind of modal window fails the
        // cast; in both cases the timer simply tries again at its next tick.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered.contains(dialog))
            return;
        // Recorded before the dialog is touched, because the key presses and clicks in prepare can
        // let the timer fire again inside this very call.
        answered.append(dialog);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        if (prepare)
            prepare(*dialog);
        // The name goes in after prepare has run, so whatever a changed file type does to the
        // field is overwritten by the path the test wants.
        field->setText(path);
        // QFileDialog declares accept as protected, while in QDialog it is public. The cast makes
        // the call possible, and as the function is virtual the file dialog's own version still
        // runs, with its handling of the name and the extension.
        static_cast<QDialog*>(dialog)->accept();
    });
    // The timer has to run before the click: a modal dialog has its own event loop, and the click
    // may not return until that dialog is closed. Started afterwards, the timer would have no
    // chance to answer it.
    watcher.start();
    Click(form.SaveButton);
    // For a path such as "window" the final name depends on the type chosen in prepare, so the
    // title cannot be predicted here and the caller checks it.
    if (QFileInfo(path).suffix().isEmpty())
        return;  // the dialog adds the chosen type's extension
    // The title carries the full name of the saved file, which shows that the save was completed
    // under the name given to the dialog.
    EXPECT_EQ(form.windowTitle(), sign::TitlePrefix + path);
}

// The file's bytes against the window's, then both decoders against the window's animation.
void ExpectSameFileAsTheWindow(TMainForm& form, const QString& commandFile, const QString& windowFile)
{
    // Compares the two files first and decodes only afterwards. Once the bytes are known to be
    // equal, decoding the command's file speaks for the window's file as well.
    const QByteArray command = FileBytes(commandFile);
    const QByteArray window = FileBytes(windowFile);
    // Two empty arrays would compare as equal, so the window must have written something before
    // the comparison means anything.
    ASSERT_FALSE(window.isEmpty());
    ASSERT_EQ(command, window) << FirstDifference(command, window);

    Click(form.AnimateCheckBox);  // the preview now holds the animation that was saved
    // The click toggles the box, so the caller must hand over a form that is not animating.
    // Calling this twice on one form would stop here, and a test that saves again afterwards has
    // to click the box once more, as the list test does.
    ASSERT_TRUE(form.AnimateCheckBox->isChecked());
    gif::TGIFImage* animation = form.Image->Picture();
    ASSERT_NE(animation, nullptr);
    ExpectDecodersReadBack(std::vector<uint8_t>(command.begin(), command.end()), *animation);
}

class CommandMatchesWindowTest : public ::testing::TestWithParam<Case> {};

// The window goes first and the command second, both from the same Case: EnterSettings and
// EnterMessage turn it into events, SettingsOptions and MessageOptions into arguments. Neither
// file is compared with a stored one, so a deliberate change of the format passes as long as both
// routes make it.
TEST_P(CommandMatchesWindowTest, WritesTheBytesTheWindowSaves)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    const QString windowFile = dir.filePath(QStringLiteral("window.gif"));
    const QString commandFile = dir.filePath(QStringLiteral("command.gif"));

    const auto form = ShowRealForm();
    EnterSettings(*form, c);
    EnterMessage(*form, c.message);
    SaveThroughDialog(*form, windowFile);

    const Outcome run = Marquell(QStringList{QStringLiteral("render")} + SettingsOptions(c) +
                               MessageOptions(c.message) + QStringList{QStringLiteral("-o"), commandFile});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // An empty standard error matters beyond the exit status: a missing font or character is only
    // a warning with status 0, and with one the case would not test the font it names.
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    if (c.colour) {
        // The image in memory stays white, so the decoders are not compared with it here; the
        // writer's tests read the colour back with four decoders. Both files carry it.
        const QByteArray command = FileBytes(commandFile);
        EXPECT_EQ(command, FileBytes(windowFile));
        // A GIF starts with a 6-byte signature and a 7-byte screen descriptor, so the global
        // colour table begins at offset 13. Two entries of three bytes each make the 6 bytes read
        // here.
        const QByteArray table = command.mid(13, 6);  // the two entries of the global colour table
        // Either order of black and amber is accepted, since pixel indices can be assigned both
        // ways. The explicit length is needed because the literals contain zero bytes, at which a
        // QByteArray made from a plain C string would end. The bytes are those of Amber alone, so
        // a case with another colour needs its own pair.
        EXPECT_TRUE(table == QByteArray("\x00\x00\x00\xFF\xBF\x00", 6) ||
                    table == QByteArray("\xFF\xBF\x00\x00\x00\x00", 6))
            << table.toHex().toStdString();
        return;
    }
    ExpectSameFileAsTheWindow(*form, commandFile, windowFile);
}

// Keeps the rows of the table short: only the effect is required, and the other properties are
// added from the left as far as a case needs them.
Message With(QString effect, QString font = QStringLiteral("Terminal"), int size = 6,
             QString style = QStringLiteral("Regular"), QString text = QStringLiteral("Open 9-17"))
{
    return {std::move(effect), std::move(font), size, std::move(style), std::move(text)};
}

// Every effect on the default sign; then fonts, sizes and styles; then the sign's sizes and
// settings.
INSTANTIATE_TEST_SUITE_P(
    , CommandMatchesWindowTest,
    ::testing::Values(Case{"Rotate", With("Rotate")}, Case{"Hold", With("Hold")}, Case{"Flash", With("Flash")},
                      Case{"WipeLeft", With("Wipe left")}, Case{"WipeRight", With("Wipe right")},
                      Case{"WipeUp", With("Wipe up")}, Case{"WipeDown", With("Wipe down")},
                      Case{"RollLeft", With("Roll left")}, Case{"RollRight", With("Roll right")},
                      Case{"RollUp", With("Roll up")}, Case{"RollDown", With("Roll down")},
                      Case{"FixedsysBold", With("Rotate", "Fixedsys", 9, "Bold")},
                      Case{"SystemItalic12", With("Wipe left", "System", 12, "Italic")},
                      Case{"SansSerifBoldItalic8", With("Roll up", "MS Sans Serif", 8, "Bold Italic")},
                      Case{"Terminal14", With("Hold", "Terminal", 14, "Regular", "Tall")},
                      Case{"TwoScripts", With("Rotate", "Fixedsys", 12, "Regular", "Grüße مرحبا")},
                      Case{"OnePanel", With("Rotate", "Terminal", 8, "Regular", "Hi!"), 1, 1},
                      Case{"TwentyByFive", With("Wipe down", "Fixedsys", 16, "Regular", "Big sign"), 20, 5, 2},
                      Case{"Shift8", With("Rotate"), 4, 1, 9, true},
                      Case{"NoCentre", With("Rotate"), 4, 2, 5, false, true},
                      Case{"Amber", With("Rotate"), 4, 1, 5, false, false, "Amber"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// One list goes through four routes: the window with all messages, the command with a list file,
// the command with standard input, and finally the first message alone on both sides. The form is
// reused throughout, so the later steps depend on the check boxes as the earlier ones left them.
TEST(CommandLineTest, AllMessagesOfTheWindowsListGiveTheWindowsFile)
{
    QTemporaryDir dir;
    const QString windowFile = dir.filePath(QStringLiteral("window.gif"));
    // Only the sign is taken from this case: 6 by 2 panels with delay 3. Its message stays at the
    // defaults and is not used.
    const Case settings{"", {}, 6, 2, 3};
    // The second text starts with two blanks, which have to survive the fixed-column line and the
    // list file on the way to the command.
    const Message messages[] = {With("Wipe up", "Fixedsys", 9, "Bold", "First"),
                                With("Rotate", "MS Sans Serif", 8, "Italic", "  second, blanks kept"),
                                With("Roll left", "Terminal", 12, "Regular", "Third and last")};

    const auto form = ShowRealForm();
    EnterSettings(*form, settings);
    EnterMessage(*form, messages[0]);
    for (const Message& m : {messages[1], messages[2]}) {
        // Each insertion adds a line that becomes the selected one, so EnterMessage then fills the
        // new line and leaves the earlier messages alone.
        Click(form->InsertButton);
        EnterMessage(*form, m);
    }
    Click(form->AllMessagesCheckBox);
    SaveThroughDialog(*form, windowFile);

    // The list file holds the window's lines as they stand.
    const QStringList lines = Lines(*form);
    // The form starts with one line, which the first message takes over; two insertions bring it
    // to three. Another number would mean that a message had overwritten a line or that a stray
    // one was left.
    ASSERT_EQ(lines.size(), 3);
    const QString listFile = dir.filePath(QStringLiteral("messages.txt"));
    WriteFile(listFile, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());

    const QString fromFile = dir.filePath(QStringLiteral("file.gif"));
    Outcome run = Marquell(QStringList{QStringLiteral("render"), QStringLiteral("--all")} + SettingsOptions(settings) +
                         QStringList{listFile, QStringLiteral("-o"), fromFile});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The same list with Windows line ends, from standard input.
    const QString fromInput = dir.filePath(QStringLiteral("stdin.gif"));
    // Joining puts a line end only between the lines, so besides the carriage returns this also
    // covers a last line without any line end. The list file above does end with one.
    run = Marquell(QStringList{QStringLiteral("render"), QStringLiteral("--all")} + SettingsOptions(settings) +
                         QStringList{QStringLiteral("-"), QStringLiteral("-o"), fromInput},
                     lines.join(QStringLiteral("\r\n")).toUtf8());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(FileBytes(fromInput), FileBytes(fromFile));
    // Besides comparing, this call switches the preview's animation on. The next saving below has
    // to start by switching it off again.
    ExpectSameFileAsTheWindow(*form, fromFile, windowFile);

    // Without --all the first message alone, as the window saves it with that line selected.
    const QString firstOnly = dir.filePath(QStringLiteral("first.gif"));
    run = Marquell(QStringList{QStringLiteral("render")} + SettingsOptions(settings) +
                     QStringList{listFile, QStringLiteral("-o"), firstOnly});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Both boxes are on at this point, the animation from the comparison and the other from the
    // first saving. One click each clears them, and then the first line is selected so that the
    // window saves that message alone.
    Click(form->AnimateCheckBox);
    Click(form->AllMessagesCheckBox);
    ClickLine(*form, 0);
    const QString windowFirst = dir.filePath(QStringLiteral("window-first.gif"));
    SaveThroughDialog(*form, windowFirst);
    EXPECT_EQ(FileBytes(firstOnly), FileBytes(windowFirst));
}

// Nothing is entered in the window and the command gets only an output name, so each side relies
// on its own defaults. Changing a default in one of them alone makes this test fail.
TEST(CommandLineTest, DefaultsAreTheWindowsStartUp)
{
    QTemporaryDir dir;
    const QString windowFile = dir.filePath(QStringLiteral("window.gif"));
    const auto form = ShowRealForm();
    SaveThroughDialog(*form, windowFile);
    const QString commandFile = dir.filePath(QStringLiteral("command.gif"));
    const Outcome run = Marquell({QStringLiteral("render"), QStringLiteral("-o"), commandFile});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ExpectSameFileAsTheWindow(*form, commandFile, windowFile);
}

// The save dialog's other file types and its choice of a smaller GIF write what the command
// writes for the same choices; a name without an extension takes the chosen type's.
TEST(CommandLineTest, WindowsHeaderAndSmallerGifAreTheCommandsFiles)
{
    QTemporaryDir dir;
    const auto form = ShowRealForm();
    // The name has no extension, so the type has to supply it. One Down press moves from the type
    // selected at first to the next, and the check on its label catches a changed order of types,
    // which would otherwise save in another format.
    SaveThroughDialog(*form, dir.filePath(QStringLiteral("window")), [](QFileDialog& dialog) {
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(types->currentText(), QStringLiteral("C Header (*.h)"));
    });
    // The dialog helper skips its own title check for a name without an extension, so the
    // completed name is checked here: "window" has become "window.h".
    EXPECT_EQ(form->windowTitle(), sign::TitlePrefix + dir.filePath(QStringLiteral("window.h")));
    // A second saving from the same form, with nothing changed in the message. The .gif name and
    // the check box alone make it differ from the first.
    SaveThroughDialog(*form, dir.filePath(QStringLiteral("window.gif")), [](QFileDialog& dialog) {
        auto* optimize = dialog.findChild<QCheckBox*>(QStringLiteral("OptimizeCheckBox"));
        ASSERT_NE(optimize, nullptr);
        Click(optimize);
        ASSERT_TRUE(optimize->isChecked());
    });

    const QString header = dir.filePath(QStringLiteral("command.h"));
    Outcome run = Marquell({QStringLiteral("render"), QStringLiteral("-o"), header});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray windowHeader = FileBytes(dir.filePath(QStringLiteral("window.h")));
    EXPECT_TRUE(windowHeader.startsWith("/*\n * Made by Marquell")) << windowHeader.left(200).toStdString();
    // The comparison is wrapped in EXPECT_TRUE so that a failure prints the sizes and the first
    // differing offset and not both headers in full.
    EXPECT_TRUE(FileBytes(header) == windowHeader) << FirstDifference(FileBytes(header), windowHeader);

    const QString smaller = dir.filePath(QStringLiteral("command.gif"));
    run = Marquell({QStringLiteral("render"), QStringLiteral("--optimize"), QStringLiteral("-o"), smaller});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray windowGif = FileBytes(dir.filePath(QStringLiteral("window.gif")));
    EXPECT_TRUE(FileBytes(smaller) == windowGif) << FirstDifference(FileBytes(smaller), windowGif);
    const QString plain = dir.filePath(QStringLiteral("plain.gif"));
    ASSERT_EQ(Marquell({QStringLiteral("render"), QStringLiteral("-o"), plain}).exitCode, 0);
    // Equal files would also result if both sides ignored the choice. That the optimized file is
    // strictly smaller than a plain one shows the option had an effect.
    EXPECT_LT(windowGif.size(), FileBytes(plain).size());
}

// -o - writes to standard output the bytes the file gets, in every format, and nothing else.
TEST(CommandLineTest, StandardOutputGetsTheFilesBytesInEveryFormat)
{
    QTemporaryDir dir;
    // The start distinguishes the formats: "GIF89a" for a GIF, a comment opening for the C header
    // and "MQLF" for the raw file. The last two rows give --format against the extension, to show
    // that the option decides. Rows with the same file name overwrite one another.
    const struct {
        const char* file;
        QStringList options;
        QByteArray start;
    } cases[] = {
        {"sign.gif", {}, "GIF89a"},
        {"sign.gif", {"--optimize"}, "GIF89a"},
        {"sign.h", {}, "/*\n"},
        {"sign.h", {"--c-name", "shop"}, "/*\n"},
        {"sign.bin", {}, "MQLF"},
        {"sign.txt", {"--format", "c"}, "/*\n"},
        {"sign.gif", {"--format", "raw"}, "MQLF"},
    };
    // The text contains the characters that end a C comment. The header begins with a comment, so
    // this is the awkward input for that format, and it is used for the others as well.
    const QStringList message = {QStringLiteral("--width"), QStringLiteral("2"), QStringLiteral("--effect"),
                                 QStringLiteral("Wipe up"), QStringLiteral("--text"), QStringLiteral("*/ Hi")};
    for (const auto& c : cases) {
        const std::string name = c.file + (" " + c.options.join(u' ')).toStdString();
        const QString file = dir.filePath(QLatin1String(c.file));
        const QStringList options = QStringList{QStringLiteral("render")} + message + c.options;
        const Outcome toFile = Marquell(options + QStringList{QStringLiteral("-o"), file});
        ASSERT_EQ(toFile.exitCode, 0) << name << ": " << toFile.err.toStdString();
        // Standard output knows no extension: the format is named as the file's name chose it.
        QStringList format;
        // Chooses the format from the last letter of the name: "sign.gif" ends in f and needs no
        // option, "sign.h" gets c, and what remains, "sign.bin", gets raw. Rows that already carry
        // --format are left alone, so the option is not passed twice.
        if (!c.options.contains(QStringLiteral("--format")) && !QString::fromLatin1(c.file).endsWith(u'f'))
            format = {QStringLiteral("--format"), QString::fromLatin1(c.file).endsWith(u'h') ? QStringLiteral("c")
                                                                                            : QStringLiteral("raw")};
        const Outcome toOut = Marquell(options + format + QStringList{QStringLiteral("-o"), QStringLiteral("-")});
        EXPECT_EQ(toOut.exitCode, 0) << name;
        EXPECT_EQ(toOut.err.toStdString(), "") << name;
        const QByteArray bytes = FileBytes(file);
        EXPECT_TRUE(bytes.startsWith(c.start)) << name << ": " << bytes.left(16).toHex().toStdString();
        EXPECT_TRUE(toOut.out == bytes) << name << ": " << FirstDifference(toOut.out, bytes);
    }
    // The seven cases share four names. A temporary file left behind in the folder would appear in
    // this listing, a hidden one included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("sign.bin"), QStringLiteral("sign.gif"), QStringLiteral("sign.h"),
                           QStringLiteral("sign.txt")}));

    // An error says so on standard error alone.
    const Outcome failed = Marquell({QStringLiteral("render"), QStringLiteral("--width"), QStringLiteral("21"),
                                     QStringLiteral("-o"), QStringLiteral("-")});
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_TRUE(failed.out.isEmpty()) << failed.out.toStdString();
    EXPECT_EQ(failed.err.toStdString(), "marquell: --width: \"21\" is not a panel count from 1 to 20\n");
}

// The expected text is gathered from the window itself: one line per font in the order offered,
// with the name, a tab and the sizes separated by blanks. A font with the sizes 6, 8 and 12 ends
// in "6 8 12". The font has to be chosen before its sizes are read, because the size box is looked
// at anew for each.
TEST(CommandLineTest, ListsTheFontsAndSizesTheWindowOffers)
{
    const auto form = ShowRealForm();
    QString expected;
    for (const QString& font : form->FontComboBox->Items()) {
        Choose(form->FontComboBox, font);
        expected += font + QLatin1Char('\t') + Items(form->SizeComboBox).join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    const Outcome run = Marquell({QStringLiteral("render"), QStringLiteral("--list-fonts")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out), expected);
}

TEST(CommandLineTest, HelpShowsAnExampleAndVersionIsTheWindowsVersion)
{
    const Outcome help = Marquell({QStringLiteral("render"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: marquell render")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("Example:\n  marquell render ")) << help.out.toStdString();

    // "Marquell 0.19 - ": the window title carries the same version.
    const QString version = sign::TitlePrefix.section(QLatin1Char(' '), 1, 1);
    // The version can be asked for with and without the render word, and both give the same line.
    for (const QStringList& arguments : {QStringList{QStringLiteral("render"), QStringLiteral("--version")},
                                         QStringList{QStringLiteral("--version")}}) {
        const Outcome run = Marquell(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(QString::fromUtf8(run.out), QStringLiteral("marquell %1\n").arg(version));
    }
}

// The environment of a user who asks for `language` and sets no locale.
QProcessEnvironment Speaking(const char* language)
{
    // Starts from the environment without a display and removes the four variables that could
    // carry the language of the machine running the tests. With null none of them is set, which
    // stands for a user who asked for nothing.
    QProcessEnvironment environment = NoDisplayEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QLatin1String(name));
    if (language)
        environment.insert(QStringLiteral("LANGUAGE"), QLatin1String(language));
    return environment;
}

TEST(CommandLineTest, SpeaksGermanWhenAskedAndTodaysEnglishOtherwise)
{
    const QString program = QStringLiteral(MARQUELL_PROGRAM);
    const QStringList help = {QStringLiteral("render"), QStringLiteral("--help")};
    // The width is out of range, so the run ends with an error and the relative output name is
    // never used.
    const QStringList wide = {QStringLiteral("render"), QStringLiteral("--width"), QStringLiteral("21"),
                              QStringLiteral("-o"), QStringLiteral("never.gif")};

    const Outcome germanHelp = RunProgram(program, help, {}, Speaking("de_DE.UTF-8"));
    EXPECT_EQ(germanHelp.exitCode, 0);
    EXPECT_TRUE(germanHelp.out.startsWith("Aufruf: marquell render [Optionen] [LISTENDATEI|-] -o AUS.gif|AUS.h|AUS.bin|-\n"))
        << germanHelp.out.toStdString();
    EXPECT_TRUE(germanHelp.out.contains("\n  -h, --help            diese Hilfe ausgeben\n"))
        << germanHelp.out.toStdString();
    const Outcome germanError = RunProgram(program, wide, {}, Speaking("de"));
    EXPECT_EQ(germanError.exitCode, 2);
    EXPECT_EQ(germanError.err, QStringLiteral("marquell: --width: „21“ ist keine Modulanzahl von 1 bis 20\n"));

    // This run, with no language asked for, is the yardstick: its first line is checked in words,
    // and the other English runs below must then print exactly the same help.
    const Outcome todaysHelp = RunProgram(program, help, {}, Speaking(nullptr));
    ASSERT_TRUE(todaysHelp.out.startsWith("Usage: marquell render [options] [LISTFILE|-] -o OUT.gif|OUT.h|OUT.bin|-\n"))
        << todaysHelp.out.toStdString();
    // The list "en_GB:de" puts English before German, so the German translation must not be picked
    // just because it is available and named. The codes "xx_YY" and "tlh" have no translation and
    // fall back to English.
    for (const char* language : {"en", "en_GB:de", "xx_YY", "tlh"}) {
        const Outcome englishHelp = RunProgram(program, help, {}, Speaking(language));
        EXPECT_EQ(englishHelp.out, todaysHelp.out) << language;
        const Outcome englishError = RunProgram(program, wide, {}, Speaking(language));
        EXPECT_EQ(englishError.err, QStringLiteral("marquell: --width: \"21\" is not a panel count from 1 to 20\n"))
            << language;
    }
}

// A list file's, a profile file's and a sending's errors, and the window's refusal of a second
// list: whole sentences in German when asked, today's English otherwise; the place before them
// (FILE:LINE) stays as it is.
struct SpokenError {
    // Both sentences and the arguments may contain the capital placeholders, which are replaced in
    // the same way, so an expected path always matches the one the program was given.
    const char* name;
    QStringList arguments;  // LIST: the list file, DIR: its folder, OUT: the output
    QByteArray list;        // the list file's content
    QByteArray profiles;    // the user's profiles.ini, with PROFILES its path
    QString english, german;  // what stderr says after "marquell: "
};

TEST(CommandLineTest, ListProfileAndSendErrorsSpeakTheLanguageAsked)
{
    const QByteArray head = "marquell-list 1\n";
    const QStringList toOut = {QStringLiteral("render"), QStringLiteral("LIST"), QStringLiteral("-o"),
                               QStringLiteral("OUT")};
    const QStringList single = {QStringLiteral("render"), QStringLiteral("--text"), QStringLiteral("Hi"),
                                QStringLiteral("-o"), QStringLiteral("OUT")};
    const QStringList profileA = single + QStringList{QStringLiteral("--profile"), QStringLiteral("A")};
    // Empty braces for the list or the profiles give a null array, and then no such file is
    // created. Where a limit or position matters the input just reaches it: 100,001 line ends are
    // one above the maximum, and the byte after the three letters of "Rot" is at offset 3.
    const SpokenError cases[] = {
        {"FieldMissing", toOut, head + "message \"Hold\" \"Terminal\" 8\n", {},
         "LIST:2: the style is missing", "LIST:2: der Stil fehlt"},
        {"UnknownEscape", toOut, head + "message \"Ho\\q\" \"Terminal\" 8 \"Regular\" \"Hi\"\n", {},
         "LIST:2: unknown escape \"\\q\" in the effect; use \\\" \\\\ \\n \\r \\t or \\xHH",
         "LIST:2: unbekannte Escape-Folge „\\q“ im Effekt; möglich sind \\\" \\\\ \\n \\r \\t oder \\xHH"},
        {"SettingOutOfRange", toOut, head + "width 21\n", {},
         "LIST:2: width 21 is not from 1 to 20", "LIST:2: width 21 liegt nicht zwischen 1 und 20"},
        {"SettingTwice", toOut, head + "delay 5\n\ndelay 6\n", {},
         "LIST:4: delay is given twice, first on line 2", "LIST:4: delay steht zweimal da, zuerst in Zeile 2"},
        {"NoMessage", toOut, head, {}, "LIST: holds no message", "LIST: enthält keine Nachricht"},
        {"NotUtf8", toOut, "Rot\xff", {},
         "LIST:1: not UTF-8 text: byte 0xff at offset 3 is not valid",
         "LIST:1: kein UTF-8-Text: Byte 0xff an Position 3 ist ungültig"},
        {"TooManyLines", toOut, QByteArray(100'001, '\n'), {},
         "LIST: more than 100000 lines; a list holds at most 100000",
         "LIST: mehr als 100.000 Zeilen; eine Liste fasst höchstens 100.000"},
        {"Folder", {QStringLiteral("render"), QStringLiteral("DIR"), QStringLiteral("-o"), QStringLiteral("OUT")}, {},
         {}, "DIR: a folder is not a list; a list is a file or a pipe",
         "DIR: ein Ordner ist keine Liste; eine Liste ist eine Datei oder eine Pipe"},
        {"ProfileNumber", profileA, {}, "[A]\nmax-frames = 0\n",
         "PROFILES:2: max-frames: \"0\" is no whole number above 0",
         "PROFILES:2: max-frames: „0“ ist keine ganze Zahl über 0"},
        {"ProfileKeyFirst", profileA, {}, "panels = 4x1\n",
         "PROFILES:1: a key before the first [NAME]", "PROFILES:1: ein Schlüssel vor dem ersten [NAME]"},
        {"SendName",
         single + QStringList{QStringLiteral("--send"), QStringLiteral("wled:localhost"), QStringLiteral("--send-name"),
                              QStringLiteral("no blanks")},
         {}, {},
         "\"no blanks\" cannot name the animation on the sign: use 1 to 24 letters, digits, '-' or '_' (--send-name)",
         "„no blanks“ kann die Animation auf der Anzeige nicht benennen: 1 bis 24 Buchstaben, Ziffern, '-' oder '_' "
         "verwenden (--send-name)"},
        {"SendAlone", single + QStringList{QStringLiteral("--timeout"), QStringLiteral("5")}, {}, {},
         "--timeout goes with --send", "--timeout gilt nur zusammen mit --send"},
        {"SendToStandardOutput",
         {QStringLiteral("render"), QStringLiteral("--text"), QStringLiteral("Hi"), QStringLiteral("-o"),
          QStringLiteral("-"), QStringLiteral("--send"), QStringLiteral("wled:localhost")},
         {}, {}, "--send sends the file written; it does not go with -o -",
         "--send sendet die geschriebene Datei; es passt nicht zu -o -"},
        {"WindowWithTwoLists", {QStringLiteral("LIST"), QStringLiteral("LIST")}, head, {},
         "the window opens one list file at most; marquell render --help shows the command line",
         "das Fenster öffnet höchstens eine Listendatei; marquell render --help zeigt die Befehlszeile"},
    };
    for (const SpokenError& c : cases) {
        // Each case has its own folder, so a list or profile file of one case cannot be found by
        // the next.
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        const QString profiles = dir.filePath(QStringLiteral("config/marquell/profiles.ini"));
        if (!c.list.isNull())
            WriteFile(list, c.list);
        if (!c.profiles.isNull()) {
            // Creating a file does not create its folders, so the path below the configuration
            // folder is made first.
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("config/marquell")));
            WriteFile(profiles, c.profiles);
        }
        // Takes its text by value because replace changes the string in place, and the table's
        // entry is needed again for the other language runs.
        const auto placed = [&](QString text) {
            return text.replace(QStringLiteral("PROFILES"), profiles)
                .replace(QStringLiteral("LIST"), list)
                .replace(QStringLiteral("DIR"), dir.path())
                .replace(QStringLiteral("OUT"), dir.filePath(QStringLiteral("sign.gif")));
        };
        QStringList arguments;
        for (const QString& a : c.arguments)
            arguments << placed(a);
        // German numbers follow the German locale; the English text stays today's in any locale.
        const struct {
            const char* language;
            const char* locale;
            // A reference to the case's own sentence, valid because the case outlives the three
            // runs made from it.
            const QString& expected;
        } runs[] = {{"de_DE.UTF-8", "de_DE.UTF-8", c.german}, {"en", "de_DE.UTF-8", c.english}, {"xx_YY", nullptr, c.english}};
        // One run asks for German and two for English. The middle one combines English with a
        // German locale, so the line limit must still read 100000 there, while the German run
        // writes it as 100.000.
        for (const auto& [language, locale, expected] : runs) {
            QProcessEnvironment environment = Speaking(language);
            // Speaking has already removed LANG, so a null locale leaves the program without one.
            if (locale)
                environment.insert(QStringLiteral("LANG"), QLatin1String(locale));
            // Points the program at the configuration folder of this case, so profiles of the
            // person running the tests play no part in the result.
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
            const Outcome run = RunProgram(QStringLiteral(MARQUELL_PROGRAM), arguments, {}, environment);
            EXPECT_EQ(run.exitCode, 2) << c.name << ' ' << language;
            EXPECT_EQ(run.err.toStdString(), (QStringLiteral("marquell: ") + placed(expected) + QLatin1Char('\n')).toStdString())
                << c.name << ' ' << language;
        }
    }
}

// ---- Bad input ----

const QByteArray GoodLine = "Rotate      Terminal       8   Regular       Fine\n";

// A null list means that no list file is written, while a list of two line ends is a real file
// without messages. The difference between the two is what the unreadable and the empty case rely
// on.
struct ErrorCase {
    const char* name;
    QStringList arguments;  // "LIST" stands for the list file, "OUT" for the output
    QByteArray list;        // the list file's content
    QString message;        // what stderr says after "marquell: ", with LIST and OUT replaced
};

// gtest finds this by the type of its argument, so it has to stay in the namespace of ErrorCase. A
// failure then shows the case's name and not its raw contents.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The output file exists before the run with known contents. After a refused run it must still
// hold them, which catches a program that empties its output before it has checked the input.
TEST_P(CommandErrorTest, SaysWhatAndWhereExitsWith2AndKeepsTheOldFile)
{
    const ErrorCase& c = GetParam();
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    const QString out = dir.filePath(QStringLiteral("sign.gif"));
    const QByteArray old = "the previous sign";
    WriteFile(out, old);
    if (!c.list.isNull())
        WriteFile(list, c.list);

    QStringList arguments = {QStringLiteral("render")};
    // Each argument is copied, because replace works in place and the parameter is constant. The
    // placeholder may be part of a longer argument: "OUT/inside.gif" becomes a path below a
    // regular file, which cannot be created.
    for (QString a : c.arguments)
        arguments << a.replace(QStringLiteral("LIST"), list).replace(QStringLiteral("OUT"), out);
    const Outcome run = Marquell(arguments);
    EXPECT_EQ(run.exitCode, 2);
    QString message = c.message;
    message.replace(QStringLiteral("LIST"), list).replace(QStringLiteral("OUT"), out);
    // The whole of standard error is compared, so a second line or a missing line end fails as
    // well as a wrong word.
    EXPECT_EQ(run.err.toStdString(), ("marquell: " + message + QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(FileBytes(out), old);
    QStringList expectedFiles = {QStringLiteral("sign.gif")};
    if (!c.list.isNull())
        expectedFiles.prepend(QStringLiteral("list.txt"));
    // With the sign and, where there is one, the list as the only entries, no half-written or
    // temporary file has been left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
}

// Positions count lines and columns from 1, blank lines included: in the case of size "x8" an
// empty line and a good one come first, and the x is in column 27, hence 3:27. A text of 1001
// letters starts in column 46, so its first letter too many is in column 1046. The byte offset
// counts from 0 over the whole file: 50 bytes of GoodLine and 45 columns before the bad byte give
// 95.
INSTANTIATE_TEST_SUITE_P(
    , CommandErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownEffect", {"LIST", "-o", "OUT"}, GoodLine + "Spin        Terminal       8   Regular       x\n",
                  "LIST:2:1: unknown effect \"Spin\"; the effects are Rotate, Hold, Flash, Wipe left, Wipe right, "
                  "Wipe up, Wipe down, Roll left, Roll right, Roll up, Roll down"},
        ErrorCase{"SizeNoNumber", {"LIST", "-o", "OUT"},
                  "\n" + GoodLine + "Hold        Terminal      x8   Regular       x\n",
                  "LIST:3:27: size \"x8\" is no whole number"},
        ErrorCase{"SizeZero", {"LIST", "-o", "OUT"}, "Hold        Terminal       0   Regular       x\n",
                  "LIST:1:28: size 0 is not from 1 to 999"},
        ErrorCase{"UnknownStyle", {"LIST", "-o", "OUT"}, "Hold        Terminal       8   Heavy         x\n",
                  "LIST:1:32: unknown style \"Heavy\"; the styles are Regular, Italic, Bold, Bold Italic"},
        ErrorCase{"LineTooShort", {"LIST", "-o", "OUT"}, GoodLine + "Hold        Terminal       8   Bold\n",
                  "LIST:2:36: line too short: a message line fills columns 1 to 45, its text follows from column 46"},
        ErrorCase{"TextOneColumnEarly", {"LIST", "-o", "OUT"}, "Hold        Terminal       8   Bold         Shifted\n",
                  "LIST:1:45: a blank belongs here: effect in columns 1-11, font 13-24, size 26-28, style 32-42, "
                  "text from 46"},
        ErrorCase{"TextTooLong", {"LIST", "-o", "OUT"},
                  "Hold        Terminal       8   Bold          " + QByteArray(1001, 'x') + "\n",
                  "LIST:1:1046: message text longer than 1000 characters"},
        ErrorCase{"NotUtf8", {"LIST", "-o", "OUT"}, GoodLine + "Hold        Terminal       8   Bold          \xff\n",
                  "LIST:2: not UTF-8 text: byte 0xff at offset 95 is not valid"},
        ErrorCase{"EmptyList", {"LIST", "-o", "OUT"}, "\n\n", "LIST: holds no message line"},
        ErrorCase{"UnreadableList", {"LIST", "-o", "OUT"}, QByteArray(),
                  "LIST: cannot read: No such file or directory"},
        ErrorCase{"WidthOutOfRange", {"--width", "21", "-o", "OUT"}, QByteArray(),
                  "--width: \"21\" is not a panel count from 1 to 20"},
        ErrorCase{"HeightOutOfRange", {"--height", "0", "-o", "OUT"}, QByteArray(),
                  "--height: \"0\" is not a panel count from 1 to 5"},
        ErrorCase{"DelayNoNumber", {"--delay", "fast", "-o", "OUT"}, QByteArray(),
                  "--delay: \"fast\" is not a delay from 1 to 50"},
        ErrorCase{"EffectOption", {"--effect", "Spin", "-o", "OUT"}, QByteArray(),
                  "--effect: unknown effect \"Spin\"; choose Rotate, Hold, Flash, Wipe left, Wipe right, Wipe up, "
                  "Wipe down, Roll left, Roll right, Roll up, Roll down"},
        ErrorCase{"SizeOption", {"--size", "6pt", "-o", "OUT"}, QByteArray(),
                  "--size: \"6pt\" is not a point size from 1 to 999"},
        ErrorCase{"OptionWithList", {"LIST", "--text", "Hi", "-o", "OUT"}, GoodLine,
                  "--text is for a single message; it cannot go with the list file \"LIST\""},
        ErrorCase{"NoOutput", {"--text", "Hi"}, QByteArray(), "no output file named; add -o and a file name"},
        ErrorCase{"UnknownOption", {"--speed", "9", "-o", "OUT"}, QByteArray(), "Unknown option 'speed'."},
        ErrorCase{"BadColor", {"--colour", "#12345g", "-o", "OUT"}, QByteArray(),
                  "--colour: \"#12345g\" is no colour; choose White, Red, Amber, Green, Blue or #RRGGBB"},
        ErrorCase{"UnwritableOutput", {"--text", "Hi", "-o", "OUT/inside.gif"}, QByteArray(),
                  "Cannot create file \"OUT/inside.gif\". Not a directory"},
        ErrorCase{"UnknownFormat", {"--format", "png", "-o", "OUT"}, QByteArray(),
                  "--format: unknown format \"png\"; choose gif, c or raw"},
        ErrorCase{"CNameNoIdentifier", {"--format", "c", "--c-name", "2*/x", "-o", "OUT"}, QByteArray(),
                  "--c-name: \"2*/x\" is not a C name for the header: use a letter, then letters, digits and "
                  "single '_' between them"},
        ErrorCase{"CNameWithGif", {"--c-name", "sign", "-o", "OUT"}, QByteArray(),
                  "--c-name names the arrays of a C header; it goes with --format c or an output ending in .h"},
        ErrorCase{"OptimizeWithRaw", {"--format", "raw", "--optimize", "-o", "OUT"}, QByteArray(),
                  "--optimize makes a smaller GIF; it does not go with --format c or raw"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// An unknown font is the one fault in a message line that does not refuse the build, so the status
// is 0 and the line on standard error is a warning. Its position is column 13, where the font
// field starts.
TEST(CommandLineTest, AFontNotOfferedDrawsWithTheFirstAsTheWindowDoesAndWarns)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    WriteFile(list, "Hold        Missing Font   8   Regular       Fine\n");
    const QString out = dir.filePath(QStringLiteral("sign.gif"));
    const Outcome run = Marquell({QStringLiteral("render"), list, QStringLiteral("-o"), out});
    EXPECT_EQ(run.exitCode, 0);
    // The replacement is the first preferred font that is installed, so the expected name is
    // looked up and the test does not depend on one machine's fonts. With an empty list, value(0)
    // gives an empty name and does not abort.
    const QString first = sign::FontSource::Installed().InstalledOf(sign::PreferredFonts).value(0);
    // Both values go into a single arg call, which fills them in one pass; a percent sign in the
    // folder's path is therefore not taken for a placeholder.
    EXPECT_EQ(run.err.toStdString(), QStringLiteral("marquell: warning: %1:1:13: font \"Missing Font\" is not "
                                                    "offered here; drawing with \"%2\", as the window does\n")
                                         .arg(list, first)
                                         .toStdString());

    const QString named = dir.filePath(QStringLiteral("named.gif"));
    // The same message with the replacement font named outright must give the same bytes. The
    // effect is written "hold" in small letters here, so the run also shows that the option
    // accepts a name in another case.
    ASSERT_EQ(Marquell({QStringLiteral("render"), QStringLiteral("--effect"), QStringLiteral("hold"),
                          QStringLiteral("--font"), first, QStringLiteral("--size"), QStringLiteral("8"),
                          QStringLiteral("--text"), QStringLiteral("Fine"), QStringLiteral("-o"), named})
                  .exitCode,
              0);
    EXPECT_EQ(FileBytes(out), FileBytes(named));
}

// Characters no font has are named on standard error, in the window's status-bar words, over
// every message built; the file is still written with boxes for them.
TEST(CommandLineTest, CharactersInNoFontAreNamedAndTheFileIsStillWritten)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    // These code points lie in the last private use plane, where no standard character is
    // assigned. In a QString each takes two units, so the warning has to join the pair to name one
    // code point.
    const QString first = render::FormatMessageLine(QStringLiteral("Hold"), QStringLiteral("Terminal"), 6,
                                                    QStringLiteral("Regular"), QString::fromUcs4(U"A\U0010FFFD\U0010FFFCB"));
    // The first of these characters also occurs in the first message, so a build of both must name
    // it only once.
    const QString second = render::FormatMessageLine(QStringLiteral("Hold"), QStringLiteral("Terminal"), 6,
                                                     QStringLiteral("Regular"),
                                                     QString::fromUcs4(U"\U0010FFFD\U0010FFFB\U0010FFFA"));
    WriteFile(list, (first + u'\n' + second + u'\n').toUtf8());

    const QString one = dir.filePath(QStringLiteral("one.gif")), all = dir.filePath(QStringLiteral("all.gif"));
    // Without --all only the first message is built, so only its two characters are named, in the
    // order they appear in the text.
    const Outcome single = Marquell({QStringLiteral("render"), list, QStringLiteral("-o"), one});
    EXPECT_EQ(single.exitCode, 0);
    EXPECT_EQ(single.err.toStdString(), "marquell: warning: Not in any installed font: U+10FFFD, U+10FFFC\n");
    EXPECT_TRUE(FileBytes(one).startsWith("GIF89a"));

    // Over both messages there are four different characters: U+10FFFD, U+10FFFC, U+10FFFB and
    // U+10FFFA. The line names the first three and counts the rest, which leaves "1 more"; the
    // repeated U+10FFFD adds nothing.
    const Outcome every = Marquell({QStringLiteral("render"), QStringLiteral("--all"), list, QStringLiteral("-o"), all});
    EXPECT_EQ(every.exitCode, 0);
    EXPECT_EQ(every.err.toStdString(),
              "marquell: warning: Not in any installed font: U+10FFFD, U+10FFFC, U+10FFFB, 1 more\n");
    EXPECT_TRUE(FileBytes(all).startsWith("GIF89a"));

    const QString fine = dir.filePath(QStringLiteral("fine.gif"));
    // The counter-check: a text of ordinary letters gives no warning, so the lines above come from
    // the characters and not from every run.
    const Outcome clean = Marquell({QStringLiteral("render"), QStringLiteral("--text"), QStringLiteral("AB"),
                                    QStringLiteral("-o"), fine});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.err.toStdString(), "");
}

} // namespace
} // namespace app::testing
