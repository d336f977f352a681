#include "app/MainForm.h"

#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/ListBox.h"
#include "sign/Names.h"
#include "app/widgets/Panel.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SaveFileDialog.h"
#include "sign/SignBuild.h"
#include "sign/device/SignSender.h"
#include "sign/device/StatsWorker.h"
#include "app/widgets/SizeComboBox.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/StatusBar.h"
#include "app/widgets/WholeCharacters.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QTemporaryDir>

#include <algorithm>

namespace app {
namespace {

// Names the widget after its control, puts it at the reference layout's place (pixels at
// 96 dpi, relative to its parent) and gives it its hint: in the status bar, as a tooltip and as
// the description a screen reader reads after the control's name.
template <class Widget>
Widget* Placed(Widget* widget, const char* name, const QRect& geometry, const QString& hint = {})
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    widget->setStatusTip(hint);
    widget->setToolTip(hint);
    widget->setAccessibleDescription(hint);
    return widget;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                    const QString& hint = {})
{
    return Placed(new QPushButton(caption, parent), name, geometry, hint);
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    return Placed(new QLabel(caption, parent), name, geometry);
}

// The header's words sit over the list's columns only in a fixed-pitch face. "Courier New" is
// used where it is really installed; elsewhere fontconfig hands over whatever it substitutes
// (some substitutes Qt reports as proportional), so the platform's fixed-pitch font stands in.
QFont ColumnFont(bool bold)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    const QFontInfo resolved(font);
    if (resolved.family() != font.family() || !resolved.fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    font.setBold(bold);
    return font;
}

} // namespace

TMainForm::TMainForm(sign::FontSource fonts, QWidget* parent) : QMainWindow(parent), fonts_(std::move(fonts))
{
    CreateClientArea();
    CreatePreview();
    CreateMessageList();
    CreateMessageControls();
    CreateSettings();
    CreateStatusBar();
    SaveDialog = nullptr;  // made once the window is first painted: a third of the window's start
    CreateSignControls();
    SetTabOrder();
    ConnectEvents();
    CreateListCommands();
    for (QWidget* control : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control != Panel1)
            reference_.push_back({control, control->geometry()});
    FitToScreen(screen()->availableGeometry());
    FormCreate();
    // The start-up list is where the history begins and what closing compares with.
    noted_ = State();
    noting_ = true;
    savedList_ = sign::FormatList(noted_.list);
}

void TMainForm::FitToScreen(const QRect& available)
{
    // The frame's size is known once the window is shown; before, the client area alone counts.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    const QSize client = QSize(ClientWidth, ClientHeight).boundedTo(available.size().shrunkBy(frame));
    const QRect outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, client.grownBy(frame), available);
    setGeometry(outer.marginsRemoved(frame));
}

void TMainForm::ArrangeControls()
{
    // Below the reference size the preview gives way first, then the list; narrower, the list
    // and the message field narrow and the buttons beside them follow.
    const int shortBy = std::max(0, ClientHeight - height());
    const int previewCut = std::min(shortBy, PreviewHeight - MinPreviewHeight);
    const int listCut = std::min(shortBy - previewCut, ListHeight - MinListHeight);
    const int narrowBy = std::min(std::max(0, ClientWidth - width()), ListWidth - MinListWidth);

    Panel1->setGeometry(0, 0, width(), PreviewHeight - previewCut);
    for (const auto& [control, reference] : reference_) {
        QRect placed = reference;
        if (reference.top() >= BelowListTop)
            placed.translate(0, -previewCut - listCut);
        else if (reference.top() >= PreviewHeight)
            placed.translate(0, -previewCut);
        if (reference.left() >= RightColumnLeft)
            placed.translate(-narrowBy, 0);
        if (control == ListBox)
            placed.adjust(0, 0, -narrowBy, -listCut);
        else if (control == Edit)
            placed.adjust(0, 0, -narrowBy, 0);
        else if (control == GroupBox1)
            placed.adjust(-std::min(narrowBy, GroupBoxSpareLeft), 0,
                          -narrowBy + std::max(0, narrowBy - GroupBoxSpareLeft - GroupBoxSpareRight), 0);
        control->setGeometry(placed);
    }
}

void TMainForm::CreateClientArea()
{
    client_ = new QWidget(this);
    client_->setBackgroundRole(QPalette::Button);
    client_->setAutoFillBackground(true);
    setCentralWidget(client_);
    QFont system(QStringLiteral("System"));
    system.setPixelSize(13);
    setFont(system);
}

void TMainForm::CreatePreview()
{
    Panel1 = Placed(new Panel(tr("Preview"), client_), "Panel1", {0, 0, 770, 130});
    Image = new PreviewImage(Panel1);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAccessibleName(tr("Preview"));
    Panel1->SetClient(Image);
}

void TMainForm::CreateMessageList()
{
    Label1 = Label(client_, "Label1", tr("Effect      Font        Size   Style         Message"), {22, 152, 416, 16});
    Label1->setFont(ColumnFont(true));
    ListBox = Placed(new app::ListBox(client_), "ListBox", {17, 170, 648, 116}, tr("List of messages to display"));
    ListBox->setFont(ColumnFont(false));
    ListBox->setAccessibleName(tr("Messages"));
    ListBox->InsertLine(0, QString());
    InsertButton = Button(client_, "InsertButton", tr("Insert"), {678, 168, 75, 25}, tr("Insert a new message"));
    DeleteButton = Button(client_, "DeleteButton", tr("Delete"), {678, 199, 75, 25}, tr("Delete the current message"));
    UpButton = Button(client_, "UpButton", tr("Up"), {678, 230, 75, 25}, tr("Move the current message up"));
    DownButton = Button(client_, "DownButton", tr("Down"), {678, 261, 75, 25}, tr("Move the current message down"));
}

void TMainForm::CreateMessageControls()
{
    EffectComboBox = Placed(new ComboBox(client_), "EffectComboBox", {17, 295, 96, 24}, tr("Special effect"));
    FontComboBox = Placed(new ComboBox(client_), "FontComboBox", {119, 295, 129, 24}, tr("Font name"));
    FontComboBox->SetItems(sign::PreferredFonts);
    // A screen reader names a combo box by its value unless told its role.
    EffectComboBox->setAccessibleName(tr("Effect"));
    FontComboBox->setAccessibleName(tr("Font"));
    SizeComboBox = Placed(new app::SizeComboBox(client_), "SizeComboBox", {254, 295, 51, 24}, tr("Font size"));
    StyleComboBox = Placed(new ComboBox(client_), "StyleComboBox", {311, 295, 99, 24}, tr("Font style"));
    SizeComboBox->setAccessibleName(tr("Size"));
    StyleComboBox->setAccessibleName(tr("Style"));
    StyleComboBox->SetItems(render::StyleNames);
    StyleComboBox->SetItemIndex(0);
    RefreshButton = Button(client_, "RefreshButton", tr("Refresh"), {678, 295, 75, 25});
    RefreshButton->hide();
    Edit = Placed(new QLineEdit(client_), "Edit", {17, 325, 616, 24}, tr("Message text"));
    Edit->setAccessibleName(tr("Message"));
    Edit->setMaxLength(sign::MaxTextLength);
    Edit->setValidator(new WholeCharacters(Edit));
    Edit->setText(sign::StartText);
    Edit->setFocus();
    SaveButton = Button(client_, "SaveButton", tr("Save..."), {678, 324, 75, 25},
                        tr("Save the animation to a GIF file"));
    OpenButton = Button(client_, "OpenButton", tr("Open..."), {678, 360, 75, 25});
    OpenButton->hide();
}

void TMainForm::CreateSettings()
{
    GroupBox1 = Placed(new QGroupBox(tr("Overall settings"), client_), "GroupBox1", {17, 370, 649, 88});
    AnimateCheckBox = Placed(new CheckBox(tr("Animate"), GroupBox1), "AnimateCheckBox", {17, 24, 97, 17},
                             tr("Check this box to Animate the preview"));
    AllMessagesCheckBox = Placed(new CheckBox(tr("Include all messages"), GroupBox1), "AllMessagesCheckBox",
                                 {120, 24, 177, 17}, tr("Check this box to include all messages"));
    Shift8CheckBox = Placed(new CheckBox(tr("Use 8 pixel horizontal shifts"), GroupBox1), "Shift8CheckBox",
                            {17, 55, 216, 17},
                            tr("Check this box to use 8 pixel shifts, useful if there is a physical gap "
                               "between display panels"));
    VerticalCheckBox = Placed(new CheckBox(tr("Vertically center"), GroupBox1), "VerticalCheckBox", {255, 55, 131, 17},
                              tr("Check this box to vertically center the text on the display"));
    VerticalCheckBox->setChecked(true);
    Label3 = Label(GroupBox1, "Label3", tr("Display width"), {392, 25, 88, 16});
    WidthEdit = Placed(new SpinEdit(sign::MinWidthPanels, sign::MaxWidthPanels, GroupBox1), "WidthEdit",
                       {486, 21, 41, 26}, tr("Number of display panels in width"));
    WidthEdit->setText(QStringLiteral("4"));
    // Without a name of its own a field in a group box is announced by the box's title.
    WidthEdit->setAccessibleName(Label3->text());
    Label4 = Label(GroupBox1, "Label4", tr("Height"), {543, 25, 42, 16});
    HeightEdit = Placed(new SpinEdit(sign::MinHeightPanels, sign::MaxHeightPanels, GroupBox1), "HeightEdit",
                        {591, 21, 41, 26}, tr("Number of display panels in height"));
    HeightEdit->setText(QStringLiteral("1"));
    HeightEdit->setAccessibleName(Label4->text());
    Label2 = Label(GroupBox1, "Label2", tr("Delay"), {442, 56, 38, 16});
    DelayEdit = Placed(new SpinEdit(sign::MinDelay, sign::MaxDelay, GroupBox1), "DelayEdit", {486, 53, 41, 26},
                       tr("Delay in 0.01s between horizontal pixel shifts (1= very fast, 50 = very slow)"));
    DelayEdit->setText(QStringLiteral("5"));
    DelayEdit->setAccessibleName(Label2->text());
    Label5 = Label(GroupBox1, "Label5", tr("x 0.01 seconds"), {529, 56, 99, 16});
}

void TMainForm::CreateStatusBar()
{
    StatusBar = new app::StatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(19);
    setStatusBar(StatusBar);
    StatusBar->WatchHints(client_);
}

void TMainForm::CreateSaveDialog()
{
    SaveDialog = new SaveFileDialog(this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setDefaultSuffix(QStringLiteral("gif"));
    SaveDialog->setNameFilters({tr("GIF Images (*.gif)"), tr("C Header (*.h)"), tr("Raw Frames (*.bin)")});
    SaveDialog->setSizeGripEnabled(true);
    // The same dialog on every desktop, so its look and keys are ours to rely on.
    SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
}

// The preview joins the chain last, so that the keyboard reaches its menu without changing
// where the controls' own order leads.
void TMainForm::SetTabOrder()
{
    QWidget* const order[] = {Edit,         AnimateCheckBox, AllMessagesCheckBox, Shift8CheckBox, VerticalCheckBox,
                              WidthEdit,    HeightEdit,      DelayEdit,           ListBox,        InsertButton,
                              DeleteButton, UpButton,        DownButton,          SaveButton,     EffectComboBox,
                              FontComboBox, SizeComboBox,    StyleComboBox,       Image};
    QWidget* previous = nullptr;
    for (QWidget* next : order) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
}

void TMainForm::ConnectEvents()
{
    // The line the user selects is where the next change happens, for the undo history.
    connect(ListBox, &ListBox::Click, this, [this] { noted_.selected = ListBox->ItemIndex(); });
    connect(ListBox, &ListBox::Click, this, &TMainForm::ListBoxClick);
    connect(InsertButton, &QPushButton::clicked, this, &TMainForm::InsertButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TMainForm::DeleteButtonClick);
    connect(UpButton, &QPushButton::clicked, this, &TMainForm::UpButtonClick);
    connect(DownButton, &QPushButton::clicked, this, &TMainForm::DownButtonClick);
    connect(FontComboBox, &ComboBox::Change, this, &TMainForm::FontComboBoxChange);
    connect(SizeComboBox, &SizeComboBox::Exit, this, &TMainForm::SizeComboBoxExit);
    connect(SizeComboBox, &SizeComboBox::KeyPress, this, &TMainForm::SizeComboBoxKeyPress);
    connect(SizeComboBox, &SizeComboBox::Select, this, &TMainForm::SizeComboBoxSelect);
    connect(Edit, &QLineEdit::textChanged, this, &TMainForm::EditChange);
    connect(AnimateCheckBox, &CheckBox::Click, this, &TMainForm::AnimateCheckBoxClick);
    connect(OpenButton, &QPushButton::clicked, this, &TMainForm::OpenButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TMainForm::SaveButtonClick);
    connect(RefreshButton, &QPushButton::clicked, this, &TMainForm::RefreshButtonClick);
    // These controls have the build itself as their handler; it runs as a click of RefreshButton,
    // as every other build does.
    for (ComboBox* box : {EffectComboBox, StyleComboBox})
        connect(box, &ComboBox::Change, RefreshButton, &QPushButton::click);
    for (CheckBox* box : {AllMessagesCheckBox, Shift8CheckBox, VerticalCheckBox})
        connect(box, &CheckBox::Click, RefreshButton, &QPushButton::click);
    for (SpinEdit* edit : {WidthEdit, HeightEdit, DelayEdit})
        connect(edit, &SpinEdit::Change, RefreshButton, &QPushButton::click);
}

void TMainForm::FormCreate()
{
    RemoveMissingFonts();
    setWindowTitle(sign::TitlePrefix);
    SizeList.clear();
    CurrentSize = sign::StartSize;
    SizeComboBox->SetText(QString::number(sign::StartSize));
    FontComboBox->SetItemIndex(0);
    FontComboBoxChange();
    EffectComboBox->SetItems(render::EffectNames);
    EffectComboBox->SetItemIndex(0);
    ListBox->SetItemIndex(0);
    UpdateListBox();
    RefreshButton->click();
}

void TMainForm::FormClose()
{
    SizeList = QStringList();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ArrangeControls();
}

bool TMainForm::event(QEvent* event)
{
    // StatusBar shows the hints itself, and keeps them when the mouse leaves a control.
    if (event->type() == QEvent::StatusTip)
        return true;
    const bool handled = QMainWindow::event(event);
    // The update that paints the shown window has run: the save dialog is made after it.
    if (event->type() == QEvent::UpdateRequest && !SaveDialog && windowHandle() && windowHandle()->isExposed())
        QTimer::singleShot(0, this, [this] {
            if (!SaveDialog)
                CreateSaveDialog();
        });
    return handled;
}

void TMainForm::EditChange()
{
    RefreshButton->click();
}

void TMainForm::AnimateCheckBoxClick()
{
    StatusBar->SetText(QString());
    Image->ReportNextStartError();
    RefreshButton->click();
}

void TMainForm::OpenButtonClick() {}

} // namespace app
