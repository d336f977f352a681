// Start-up of the main window: its controls, their places, captions, hints and defaults, the
// installed-font filter, the first message line, the tab order and the hints in the status bar.
#include "support_form.h"

#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/ListBox.h"
#include "app/widgets/Panel.h"
#include "app/widgets/SizeComboBox.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/StatusBar.h"
#include "sign/Translation.h"

#include "support/PumpUntil.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace app::testing {
namespace {

const QString StartText = QStringLiteral("Enter message text here and use the Animate checkbox to preview it");

TEST(StartUpTest, FirstLineHoldsTheDefaultsAndTheFirstInstalledFont)
{
    const auto form = ShowForm();
    EXPECT_EQ(Lines(*form), QStringList{QStringLiteral("Rotate      Dina           6   Regular       ") + StartText});
    EXPECT_EQ(form->ListBox->ItemIndex(), 0);
    EXPECT_EQ(form->ListBox->selectedItems().size(), 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Marquell 0.19 - "));
    EXPECT_EQ(form->StatusBar->Text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), form->Edit);
}

TEST(StartUpTest, FillsTheListsAndSizeBox)
{
    const auto form = ShowForm();
    EXPECT_EQ(Items(form->EffectComboBox),
              (QStringList{"Rotate", "Hold", "Flash", "Wipe left", "Wipe right", "Wipe up", "Wipe down", "Roll left",
                           "Roll right", "Roll up", "Roll down"}));
    EXPECT_EQ(form->EffectComboBox->currentText(), QStringLiteral("Rotate"));
    EXPECT_EQ(Items(form->StyleComboBox), (QStringList{"Regular", "Italic", "Bold", "Bold Italic"}));
    EXPECT_EQ(form->StyleComboBox->currentText(), QStringLiteral("Regular"));
    EXPECT_EQ(form->FontComboBox->currentText(), QStringLiteral("Dina"));
    EXPECT_EQ(Items(form->SizeComboBox), (QStringList{"8", "10", "12"}));
    EXPECT_EQ(form->SizeComboBox->Text(), QStringLiteral("6"));
}

struct FontFilterCase {
    QStringList installed;
    QStringList offered;
};

class FontFilterTest : public ::testing::TestWithParam<FontFilterCase> {};

TEST_P(FontFilterTest, OffersInstalledPreferredFontsInPreferredOrder)
{
    FakeFonts fonts;
    fonts.families = GetParam().installed;
    const auto form = ShowForm(fonts);
    EXPECT_EQ(Items(form->FontComboBox), GetParam().offered);
    EXPECT_EQ(form->FontComboBox->currentText(), GetParam().offered.value(0));
}

INSTANTIATE_TEST_SUITE_P(
    Installed, FontFilterTest,
    ::testing::Values(
        FontFilterCase{{"System", "Terminal", "MS Sans Serif", "Fixedsys"},
                       {"Terminal", "Fixedsys", "MS Sans Serif", "System"}},
        FontFilterCase{{"system", "pc8x8", "Arial", "ACKNOWLEDGE -BRK-"}, {"PC8X8", "Acknowledge -BRK-", "System"}},
        FontFilterCase{{"PC8X8", "00 Vextrel", "01 Vextrel"}, {"PC8X8", "00 Vextrel", "01 Vextrel"}},
        FontFilterCase{{"Sheldon Narrow", "Sheldon"}, {"Sheldon", "Sheldon Narrow"}},
        FontFilterCase{{"Sheldo", "Sheldon Narrow Bold", " Dina"}, {}},
        FontFilterCase{{"PC8X8", "00 Vextrel", "01 Vextrel", "Acknowledge -BRK-", "Amiga", "CG Mono", "Dina",
                        "Edit Undo -BRK-", "InsertCoin", "Lini", "Pixelite", "ProFontWindows", "ProggySquareSZ",
                        "Raize", "Sheldon", "Sheldon Narrow", "Terminal", "WebbyCaps", "Fixedsys", "MS Sans Serif",
                        "System"},
                       {"PC8X8", "00 Vextrel", "01 Vextrel", "Acknowledge -BRK-", "Amiga", "CG Mono", "Dina",
                        "Edit Undo -BRK-", "InsertCoin", "Lini", "Pixelite", "ProFontWindows", "ProggySquareSZ",
                        "Raize", "Sheldon", "Sheldon Narrow", "Terminal", "WebbyCaps", "Fixedsys", "MS Sans Serif",
                        "System"}}));

TEST(StartUpTest, OtherPixelFamiliesFollowThePreferredFontsAlphabetically)
{
    FakeFonts fonts;
    fonts.families = {"System", "Terminal", "amiga", "zx spectrum", "Fixed", "Atari Small", "DejaVu Sans"};
    fonts.pixelFamilies = {"zx spectrum", "Fixed", "Terminal", "Atari Small", "amiga"};
    const auto form = ShowForm(fonts);
    EXPECT_EQ(Items(form->FontComboBox),
              (QStringList{"Amiga", "Terminal", "System", "Atari Small", "Fixed", "zx spectrum"}));
    EXPECT_EQ(form->FontComboBox->currentText(), QStringLiteral("Amiga"));
}

TEST(StartUpTest, WithoutAnyPreferredFontTheFontColumnStaysBlank)
{
    FakeFonts fonts;
    fonts.families = {QStringLiteral("Arial")};
    const auto form = ShowForm(fonts);
    EXPECT_EQ(form->FontComboBox->count(), 0);
    EXPECT_EQ(form->SizeComboBox->count(), 0);
    EXPECT_EQ(Lines(*form), QStringList{QStringLiteral("Rotate                     6   Regular       ") + StartText});
    EXPECT_EQ(form->FindFont(QStringLiteral("Dina")), 0);

    BuildCounter builds(*form);
    Click(form->InsertButton);
    Click(form->UpButton);
    ClickLine(*form, 1);
    EXPECT_EQ(builds.Count(), 3);
    EXPECT_EQ(Lines(*form).size(), 2);
    EXPECT_EQ(Lines(*form)[1], Lines(*form)[0]);
}

// Where each control sits in the reference layout (pixels, relative to its parent), and what
// it shows and hints.
struct ControlCase {
    const char* name;
    const char* parent;  // nullptr: the window
    QRect geometry;
    QString caption;
    QString hint;
};

void PrintTo(const ControlCase& c, std::ostream* out)
{
    *out << c.name;
}

QString CaptionOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (const auto* panel = qobject_cast<const Panel*>(widget))
        return panel->Caption();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* size = qobject_cast<const app::SizeComboBox*>(widget))
        return size->Text();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->currentText();
    return QStringLiteral("?");
}

class ControlTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlTest, SitsInItsPlaceWithItsCaptionAndHint)
{
    const ControlCase& c = GetParam();
    const auto form = ShowForm();
    const QWidget* control = Find<QWidget>(*form, c.name);
    ASSERT_NE(control, nullptr);
    const QWidget* parent = c.parent ? Find<QWidget>(*form, c.parent) : form->centralWidget();
    EXPECT_EQ(control->parentWidget(), parent);
    EXPECT_EQ(control->geometry(), c.geometry);
    EXPECT_EQ(CaptionOf(control), c.caption);
    EXPECT_EQ(control->statusTip(), c.hint);
    EXPECT_EQ(control->toolTip(), c.hint);
}

const ControlCase Controls[] = {
    ControlCase{"Panel1", nullptr, {0, 0, 770, 130}, "Preview", ""},
    ControlCase{"Label1", nullptr, {22, 152, 416, 16}, "Effect      Font        Size   Style         Message", ""},
    ControlCase{"InsertButton", nullptr, {678, 168, 75, 25}, "Insert", "Insert a new message"},
    ControlCase{"DeleteButton", nullptr, {678, 199, 75, 25}, "Delete", "Delete the current message"},
    ControlCase{"UpButton", nullptr, {678, 230, 75, 25}, "Up", "Move the current message up"},
    ControlCase{"DownButton", nullptr, {678, 261, 75, 25}, "Down", "Move the current message down"},
    ControlCase{"EffectComboBox", nullptr, {17, 295, 96, 24}, "Rotate", "Special effect"},
    ControlCase{"FontComboBox", nullptr, {119, 295, 129, 24}, "Dina", "Font name"},
    ControlCase{"SizeComboBox", nullptr, {254, 295, 51, 24}, "6", "Font size"},
    ControlCase{"StyleComboBox", nullptr, {311, 295, 99, 24}, "Regular", "Font style"},
    ControlCase{"RefreshButton", nullptr, {678, 295, 75, 25}, "Refresh", ""},
    ControlCase{"Edit", nullptr, {17, 325, 616, 24}, StartText, "Message text"},
    ControlCase{"SaveButton", nullptr, {678, 324, 75, 25}, "Save...", "Save the animation to a GIF file"},
    ControlCase{"OpenButton", nullptr, {678, 360, 75, 25}, "Open...", ""},
    ControlCase{"GroupBox1", nullptr, {17, 370, 649, 88}, "Overall settings", ""},
    ControlCase{"AnimateCheckBox", "GroupBox1", {17, 24, 97, 17}, "Animate", "Check this box to Animate the preview"},
    ControlCase{"AllMessagesCheckBox",
                "GroupBox1",
                {120, 24, 177, 17},
                "Include all messages",
                "Check this box to include all messages"},
    ControlCase{"Shift8CheckBox",
                "GroupBox1",
                {17, 55, 216, 17},
                "Use 8 pixel horizontal shifts",
                "Check this box to use 8 pixel shifts, useful if there is a physical gap between display panels"},
    ControlCase{"VerticalCheckBox",
                "GroupBox1",
                {255, 55, 131, 17},
                "Vertically center",
                "Check this box to vertically center the text on the display"},
    ControlCase{"Label3", "GroupBox1", {392, 25, 88, 16}, "Display width", ""},
    ControlCase{"WidthEdit", "GroupBox1", {486, 21, 41, 26}, "4", "Number of display panels in width"},
    ControlCase{"Label4", "GroupBox1", {543, 25, 42, 16}, "Height", ""},
    ControlCase{"HeightEdit", "GroupBox1", {591, 21, 41, 26}, "1", "Number of display panels in height"},
    ControlCase{"Label2", "GroupBox1", {442, 56, 38, 16}, "Delay", ""},
    ControlCase{"DelayEdit",
                "GroupBox1",
                {486, 53, 41, 26},
                "5",
                "Delay in 0.01s between horizontal pixel shifts (1= very fast, 50 = very slow)"},
    ControlCase{"Label5", "GroupBox1", {529, 56, 99, 16}, "x 0.01 seconds", ""}};

INSTANTIATE_TEST_SUITE_P(Layout, ControlTest, ::testing::ValuesIn(Controls));

// English is the source text: asked for, or when the language asked for has no translation,
// every caption and hint is today's, byte for byte.
TEST(LanguageTest, EnglishAndUnknownLanguagesShowTodaysCaptionsAndHints)
{
    for (const char* language : {"en", "en_US.UTF-8", "xx_YY", "C"}) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("LANGUAGE"), QLatin1String(language));
        const sign::Translation translation(environment);
        EXPECT_EQ(translation.Language(), QString()) << language;
        const auto form = ShowForm();
        for (const ControlCase& c : Controls) {
            const QWidget* control = Find<QWidget>(*form, c.name);
            ASSERT_NE(control, nullptr) << c.name;
            EXPECT_EQ(CaptionOf(control), c.caption) << language << ' ' << c.name;
            EXPECT_EQ(control->statusTip(), c.hint) << language << ' ' << c.name;
            EXPECT_EQ(control->toolTip(), c.hint) << language << ' ' << c.name;
        }
    }
}

// The German window: its captions, hints, accessible names and menu; the message list and the
// effect and style names stay as list files hold them.
TEST(LanguageTest, GermanShowsGermanCaptionsAndHints)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de_DE"));
    const sign::Translation translation(environment);
    ASSERT_EQ(translation.Language(), QStringLiteral("de"));
    const auto form = ShowForm();
    const struct {
        const char* name;
        QString caption;
        QString hint;
    } german[] = {
        {"Panel1", "Vorschau", ""},
        {"Label1", "Effekt      Schrift     Größe  Stil          Nachricht", ""},
        {"InsertButton", "Einfügen", "Eine neue Nachricht einfügen"},
        {"EffectComboBox", "Rotate", "Spezialeffekt"},
        {"StyleComboBox", "Regular", "Schriftstil"},
        {"SaveButton", "Speichern...", "Die Animation als GIF-Datei speichern"},
        {"GroupBox1", "Allgemeine Einstellungen", ""},
        {"AnimateCheckBox", "Animieren", "Ankreuzen, um die Vorschau zu animieren"},
        {"Label3", "Breite", ""},
        {"WidthEdit", "4", "Anzahl der Module in der Breite"},
        {"Label5", "x 0,01 Sekunden", ""},
    };
    for (const auto& c : german) {
        const QWidget* control = Find<QWidget>(*form, c.name);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(CaptionOf(control), c.caption) << c.name;
        EXPECT_EQ(control->statusTip(), c.hint) << c.name;
        EXPECT_EQ(control->toolTip(), c.hint) << c.name;
    }
    EXPECT_EQ(form->Edit->accessibleName(), QStringLiteral("Nachricht"));
    EXPECT_EQ(form->WidthEdit->accessibleName(), QStringLiteral("Breite"));
    const auto* leds = Find<QWidget>(*form, "Image")->findChild<QAction*>(QStringLiteral("ShowAsLedsItem"));
    ASSERT_NE(leds, nullptr);
    EXPECT_EQ(leds->text(), QStringLiteral("Als LEDs zeigen"));
    const auto* amber = Find<QWidget>(*form, "Image")->findChild<QAction*>(QStringLiteral("AmberItem"));
    ASSERT_NE(amber, nullptr);
    EXPECT_EQ(amber->text(), QStringLiteral("Bernstein"));
    EXPECT_EQ(Lines(*form), QStringList{QStringLiteral("Rotate      Dina           6   Regular       ") + StartText});
}

// The label text of the first modal dialog `open` shows, which is then cancelled. A dialog
// that never opens ends the wait after five seconds with an empty text.
QString PromptOf(const std::function<void()>& open)
{
    QString text;
    int waits = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            text = box->text();
        else if (auto* input = qobject_cast<QInputDialog*>(modal))
            text = input->windowTitle() + QLatin1Char('|') + input->labelText();
        if (modal && !text.isEmpty()) {
            poll.stop();
            modal->close();
        } else if (++waits > 500) {
            poll.stop();
        }
    });
    poll.start();
    open();
    return text;
}

// Texts of the window beyond its controls: menus, a prompt, the dialogs and the status bar.
TEST(LanguageTest, MenusPromptsAndStatusSpeakTheLanguageAsked)
{
    struct Expected {
        const char* language;
        QString openList, undo, recent, noProfile, sendToSign, unsaved, address, smaller, stats;
        QStringList filters;
    };
    const Expected cases[] = {
        {"en",
         "Open list…",
         "Undo",
         "Recent lists",
         "No profile",
         "Send to sign…",
         "The messages have changes that are not saved in a list. Save them?",
         "Send to sign|Sign, as wled:HOST[:PORT] or awtrix:HOST[:PORT]:",
         "Smaller GIF: store only what changes from frame to frame",
         "frames ",
         {"GIF Images (*.gif)", "C Header (*.h)", "Raw Frames (*.bin)"}},
        {"de",
         "Liste öffnen…",
         "Rückgängig",
         "Zuletzt geöffnete Listen",
         "Kein Profil",
         "An Anzeige senden…",
         "Die Nachrichten haben Änderungen, die in keiner Liste gespeichert sind. Speichern?",
         "An Anzeige senden|Anzeige, als wled:HOST[:PORT] oder awtrix:HOST[:PORT]:",
         "Kleineres GIF: nur speichern, was sich von Bild zu Bild ändert",
         "Bilder ",
         {"GIF-Bilder (*.gif)", "C-Header (*.h)", "Rohe Bilder (*.bin)"}},
    };
    for (const Expected& e : cases) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("LANGUAGE"), QLatin1String(e.language));
        const sign::Translation translation(environment);
        const auto form = ShowForm();
        EXPECT_EQ(form->OpenListItem->text(), e.openList) << e.language;
        EXPECT_EQ(form->UndoItem->text(), e.undo) << e.language;
        EXPECT_EQ(form->RecentListsMenu->title(), e.recent) << e.language;
        EXPECT_EQ(form->SignButton->text(), e.noProfile) << e.language;
        EXPECT_EQ(form->SendToSignAction->text(), e.sendToSign) << e.language;
        EXPECT_EQ(PromptOf([&] { form->AskSaveChanges(); }), e.unsaved) << e.language;
        EXPECT_EQ(PromptOf([&] { form->AskSignAddress(QString()); }), e.address) << e.language;

        ASSERT_TRUE(PumpUntil([&] { return form->findChild<QFileDialog*>(QStringLiteral("SaveDialog")) != nullptr; }));
        const auto* dialog = Find<QFileDialog>(*form, "SaveDialog");
        EXPECT_EQ(dialog->nameFilters(), e.filters) << e.language;
        const auto* optimize = dialog->findChild<QCheckBox*>(QStringLiteral("OptimizeCheckBox"));
        ASSERT_NE(optimize, nullptr);
        EXPECT_EQ(optimize->text(), e.smaller) << e.language;

        ASSERT_TRUE(PumpUntil([&] { return form->StatsLabel->isEnabled() && !form->StatsLabel->text().isEmpty(); }));
        EXPECT_TRUE(form->StatsLabel->text().startsWith(e.stats)) << form->StatsLabel->text().toStdString();
    }
}

TEST(StartUpTest, ListAndPreviewAreWhereTheyBelong)
{
    const auto form = ShowForm();
    EXPECT_EQ(form->ListBox->geometry(), QRect(17, 170, 648, 116));
    EXPECT_EQ(form->ListBox->statusTip(), QStringLiteral("List of messages to display"));
    const QWidget* image = Find<QWidget>(*form, "Image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->parentWidget(), form->Panel1);
    EXPECT_EQ(image->geometry(), QRect(1, 1, 768, 128));
    EXPECT_EQ(form->centralWidget()->geometry(), QRect(0, 0, 770, 463));
    EXPECT_EQ(form->StatusBar->geometry(), QRect(0, 463, 770, 19));
}

TEST(StartUpTest, SettingsStartAtTheirDefaults)
{
    const auto form = ShowForm();
    EXPECT_FALSE(form->AnimateCheckBox->isChecked());
    EXPECT_FALSE(form->AllMessagesCheckBox->isChecked());
    EXPECT_FALSE(form->Shift8CheckBox->isChecked());
    EXPECT_TRUE(form->VerticalCheckBox->isChecked());
    EXPECT_EQ(form->WidthEdit->Value(), 4);
    EXPECT_EQ(form->HeightEdit->Value(), 1);
    EXPECT_EQ(form->DelayEdit->Value(), 5);
    EXPECT_EQ(std::pair(form->WidthEdit->MinValue(), form->WidthEdit->MaxValue()), std::pair(1, 20));
    EXPECT_EQ(std::pair(form->HeightEdit->MinValue(), form->HeightEdit->MaxValue()), std::pair(1, 5));
    EXPECT_EQ(std::pair(form->DelayEdit->MinValue(), form->DelayEdit->MaxValue()), std::pair(1, 50));
    EXPECT_EQ(form->Edit->maxLength(), 1000);
    EXPECT_FALSE(form->RefreshButton->isVisible());
    EXPECT_FALSE(form->OpenButton->isVisible());
    EXPECT_TRUE(form->SaveButton->isVisible());
}

TEST(StartUpTest, ColumnHeaderAndListUseAFixedPitchFont)
{
    const auto form = ShowForm();
    for (const QWidget* widget :
         {static_cast<const QWidget*>(form->Label1), static_cast<const QWidget*>(form->ListBox)}) {
        EXPECT_TRUE(QFontInfo(widget->font()).fixedPitch());
        EXPECT_EQ(widget->font().pixelSize(), 13);
    }
    EXPECT_TRUE(form->Label1->font().bold());
    EXPECT_FALSE(form->ListBox->font().bold());
}

// Each header word starts where its column of a message line starts, whichever fonts are installed.
TEST(StartUpTest, ColumnHeaderLinesUpWithTheMessageLine)
{
    const auto form = ShowForm();
    const QString header = form->Label1->text();
    const QString line = form->ListBox->Line(0);
    const QFontMetrics headerMetrics(form->Label1->font());
    const QFontMetrics listMetrics(form->ListBox->font());
    for (const int column : {1, 13, 25, 32, 46}) {
        ASSERT_NE(header.at(column - 1), QLatin1Char(' ')) << column;
        EXPECT_EQ(headerMetrics.horizontalAdvance(header.left(column - 1)),
                  listMetrics.horizontalAdvance(line.left(column - 1)))
            << "column " << column << " of \"" << line.toStdString() << "\"";
    }
    EXPECT_EQ(listMetrics.horizontalAdvance(QStringLiteral("iiii")),
              listMetrics.horizontalAdvance(QStringLiteral("WWWW")));
}

TEST(StartUpTest, SaveDialogAsksForAGifFile)
{
    const auto form = ShowForm();
    // Made once the window has been painted, so that nothing delays its first picture.
    ASSERT_TRUE(PumpUntil([&] { return form->findChild<QFileDialog*>(QStringLiteral("SaveDialog")) != nullptr; }));
    const auto* dialog = Find<QFileDialog>(*form, "SaveDialog");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("gif"));
    EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("GIF Images (*.gif)"), QStringLiteral("C Header (*.h)"),
                                                  QStringLiteral("Raw Frames (*.bin)")}));
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("GIF Images (*.gif)"));
    const auto* optimize = dialog->findChild<QCheckBox*>(QStringLiteral("OptimizeCheckBox"));
    ASSERT_NE(optimize, nullptr);
    EXPECT_FALSE(optimize->isChecked());
    ASSERT_NE(dialog->layout(), nullptr);
    EXPECT_GE(dialog->layout()->indexOf(optimize), 0) << "the check box is not laid out in the dialog";
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
    EXPECT_TRUE(dialog->isSizeGripEnabled());
    EXPECT_FALSE(dialog->isVisible());
}

TEST(StartUpTest, TabWalksTheControlsInOrderThenThePreview)
{
    const auto form = ShowForm();
    QStringList order;
    for (int i = 0; i < 20; ++i) {
        order.append(QApplication::focusWidget()->objectName());
        Press(Qt::Key_Tab);
    }
    EXPECT_EQ(
        order,
        (QStringList{"Edit",         "AnimateCheckBox", "AllMessagesCheckBox", "Shift8CheckBox", "VerticalCheckBox",
                     "WidthEdit",    "HeightEdit",      "DelayEdit",           "ListBox",        "InsertButton",
                     "DeleteButton", "UpButton",        "DownButton",          "SaveButton",     "EffectComboBox",
                     "FontComboBox", "SizeComboBox",    "StyleComboBox",       "Image",          "Edit"}));
}

TEST(StartUpTest, ResizingWidensThePreviewAndKeepsTheStatusBarAtTheBottom)
{
    const auto form = ShowForm();
    form->resize(1000, 600);
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 0, 1000, 130));
    EXPECT_EQ(Find<QWidget>(*form, "Image")->geometry(), QRect(1, 1, 998, 128));
    EXPECT_EQ(form->StatusBar->geometry(), QRect(0, 581, 1000, 19));
    EXPECT_EQ(form->ListBox->geometry(), QRect(17, 170, 648, 116));
    EXPECT_EQ(form->SaveButton->geometry(), QRect(678, 324, 75, 25));
    form->resize(500, 482);
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 0, 500, 130));
    EXPECT_EQ(form->StatusBar->geometry(), QRect(0, 463, 500, 19));
}

TEST(StartUpTest, OnASmallScreenTheWindowFitsAndThePreviewAndListGiveWay)
{
    const auto form = ShowForm();
    // Available areas: 640 x 480; 1600 x 900 at scale 2 less a panel; the smallest the layout
    // takes, frame included; room to spare.
    const QRect screens[] = {{0, 0, 640, 480}, {0, 0, 800, 420}, {0, 24, 700, 356}, {100, 50, 1920, 1000}};
    const char* const controls[] = {"InsertButton",   "DeleteButton", "UpButton",  "DownButton", "SaveButton",
                                    "Edit",           "ListBox",      "GroupBox1", "HeightEdit", "DelayEdit",
                                    "EffectComboBox", "StyleComboBox", "Label5"};
    for (const QRect& available : screens) {
        const std::string screen = QStringLiteral("%1x%2").arg(available.width()).arg(available.height()).toStdString();
        form->FitToScreen(available);
        QCoreApplication::processEvents();
        EXPECT_TRUE(available.contains(form->frameGeometry())) << screen;
        EXPECT_EQ(form->frameGeometry().center(), available.center()) << screen;
        // The height lost below the reference comes out of the preview, and only then the list.
        const int previewCut = 130 - form->Panel1->height(), listCut = 116 - form->ListBox->height();
        EXPECT_EQ(previewCut + listCut, 482 - form->height()) << screen;
        EXPECT_TRUE(listCut == 0 || form->Panel1->height() == 34) << screen;
        EXPECT_EQ(form->StatusBar->geometry().bottom(), form->height() - 1) << screen;
        const QRect client = form->centralWidget()->rect();
        for (const char* name : controls) {
            const QWidget* control = Find<QWidget>(*form, name);
            const QRect placed(control->mapTo(form->centralWidget(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(client.contains(placed)) << screen << " " << name;
        }
        EXPECT_FALSE(form->ListBox->geometry().intersects(form->DownButton->geometry())) << screen;
        EXPECT_FALSE(form->Edit->geometry().intersects(form->SaveButton->geometry())) << screen;
        EXPECT_LT(form->DownButton->geometry().bottom(), form->SaveButton->geometry().top()) << screen;
    }
    // With room to spare the reference layout holds.
    EXPECT_EQ(form->geometry().size(), QSize(770, 482));
    EXPECT_EQ(form->ListBox->geometry(), QRect(17, 170, 648, 116));
    EXPECT_EQ(form->SaveButton->geometry(), QRect(678, 324, 75, 25));
    EXPECT_EQ(form->GroupBox1->geometry(), QRect(17, 370, 649, 88));
}

void MoveOnto(QWidget* widget)
{
    QTest::mouseMove(widget, widget->rect().center());
}

TEST(StatusBarTest, ShowsTheHintOfTheControlUnderTheMouse)
{
    const auto form = ShowForm();
    MoveOnto(form->InsertButton);
    EXPECT_EQ(form->StatusBar->Text(), QStringLiteral("Insert a new message"));
    MoveOnto(form->ListBox->viewport());
    EXPECT_EQ(form->StatusBar->Text(), QStringLiteral("List of messages to display"));
    MoveOnto(form->WidthEdit);
    EXPECT_EQ(form->StatusBar->Text(), QStringLiteral("Number of display panels in width"));
    MoveOnto(form->Label3);
    EXPECT_EQ(form->StatusBar->Text(), QString());
    MoveOnto(form->SizeComboBox);
    EXPECT_EQ(form->StatusBar->Text(), QStringLiteral("Font size"));
    QTest::mouseMove(form->centralWidget(), {5, 140});
    EXPECT_EQ(form->StatusBar->Text(), QString());
}

TEST(StatusBarTest, WhateverWasWrittenLastStays)
{
    const auto form = ShowForm();
    MoveOnto(form->Edit);
    ASSERT_EQ(form->StatusBar->Text(), QStringLiteral("Message text"));
    form->StatusBar->SetText(QStringLiteral("3 of 12"));
    QTest::mouseMove(form->Edit, {5, 5});
    EXPECT_EQ(form->StatusBar->Text(), QStringLiteral("3 of 12"));
    MoveOnto(form->SaveButton);
    EXPECT_EQ(form->StatusBar->Text(), QStringLiteral("Save the animation to a GIF file"));
}

} // namespace
} // namespace app::testing
