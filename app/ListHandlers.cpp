// List files in the window: open, save, the recent lists, a dropped file, and the question
// before unsaved changes are set aside.
#include "app/MainForm.h"
#include "app/Stored.h"

#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/ErrorBox.h"
#include "app/widgets/ListBox.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/StatusBar.h"
#include "sign/list/MessageListFile.h"
#include "sign/Names.h"

#include "render/MessageLine.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QUndoStack>

namespace app {
namespace {

// RememberList cuts the stored list to this length; UpdateRecentLists shows whatever is stored.
constexpr int RecentListCount = 5;
const QString RecentListsKey = QStringLiteral("recentLists");

// Opening and saving have separate keys, so each dialog starts in the folder it was last used in.
QString FolderKey(TMainForm::ListDialog dialog)
{
    return dialog == TMainForm::ListDialog::Open ? QStringLiteral("folders/openList")
                                                 : QStringLiteral("folders/saveList");
}

// Returns an empty string when the dialog is cancelled, which the callers take as "do nothing".
// The folder is stored only after a file is accepted, so a cancelled dialog leaves the remembered
// one alone.
QString AskWithDialog(QWidget* parent, TMainForm::ListDialog dialog)
{
    const QString folder = Stored().value(FolderKey(dialog)).toString();
    QFileDialog box(parent,
                    dialog == TMainForm::ListDialog::Open ? TMainForm::tr("Open list") : TMainForm::tr("Save list"),
                    folder, TMainForm::tr("Marquell lists (*.marquell);;All files (*)"));
    box.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog == TMainForm::ListDialog::Save) {
        box.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without a suffix gets this one: "shop" is saved as "shop.marquell".
        box.setDefaultSuffix(QStringLiteral("marquell"));
    } else
        box.setFileMode(QFileDialog::ExistingFile);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return {};
    const QString path = box.selectedFiles().constFirst();
    Stored().setValue(FolderKey(dialog), QFileInfo(path).absolutePath());
    return path;
}

TMainForm::SaveChanges AskWithBox(QWidget* parent, const QString& listPath)
{
    // Whole sentences, so that a translation can order them as its language does.
    const QString what = listPath.isEmpty()
        ? TMainForm::tr("The messages have changes that are not saved in a list. Save them?")
        : TMainForm::tr("The list \"%1\" has changes that are not saved. Save them?")
              .arg(QFileInfo(listPath).fileName());
    switch (QMessageBox::question(parent, QApplication::applicationName(), what,
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save:
        return TMainForm::SaveChanges::Save;
    case QMessageBox::Discard:
        return TMainForm::SaveChanges::Discard;
    // Closing the box with Escape also ends here, so dismissing the question never discards
    // changes.
    default:
        return TMainForm::SaveChanges::Cancel;
    }
}

// The window's undo keys reach the window also from a text field, which would otherwise take
// them for its own history of keystrokes.
class UndoKeysToWindow : public QObject {
public:
    using QObject::QObject;

protected:
    // Qt sends ShortcutOverride before it looks for a shortcut, and a text field accepts it to
    // keep the key for itself. Returning true stops the event before the field sees it; it stays
    // unaccepted, so the key goes on to UndoItem or RedoItem. Other keys return false and reach
    // the field as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // The two fixed redo combinations are tested as well because RedoItem uses them on every
        // platform, while the standard Redo key differs between platforms.
        return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
               pressed == QKeySequence(Qt::CTRL | Qt::Key_Y) || pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    }
};

QAction* Item(QWidget* owner, const char* name, const QString& caption, const QList<QKeySequence>& keys,
              Qt::ShortcutContext context = Qt::WindowShortcut)
{
    auto* item = new QAction(caption, owner);
    item->setObjectName(QLatin1String(name));
    item->setShortcuts(keys);
    item->setShortcutContext(context);
    // A shortcut works only for an action that belongs to a widget; being in a closed context menu
    // is not enough. With Qt::WidgetShortcut the owner must also have the focus.
    owner->addAction(item);
    return item;
}

} // namespace

void TMainForm::CreateListCommands()
{
    UndoStack = new QUndoStack(this);
    UndoStack->setObjectName(QStringLiteral("UndoStack"));
    // Insert and Delete act only while the list has the focus, so Delete in the message field
    // still removes a character.
    InsertItem = Item(ListBox, "InsertItem", tr("Insert"), {Qt::Key_Insert}, Qt::WidgetShortcut);
    DeleteItem = Item(ListBox, "DeleteItem", tr("Delete"), {Qt::Key_Delete}, Qt::WidgetShortcut);
    UndoItem = Item(this, "UndoItem", tr("Undo"), {QKeySequence::Undo});
    RedoItem = Item(this, "RedoItem", tr("Redo"),
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    OpenListItem = Item(this, "OpenListItem", tr("Open list…"), {QKeySequence(Qt::CTRL | Qt::Key_O)});
    SaveListItem = Item(this, "SaveListItem", tr("Save list"), {QKeySequence(Qt::CTRL | Qt::Key_S)});
    SaveListAsItem = Item(this, "SaveListAsItem", tr("Save list as…"),
                          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    QuitItem = Item(this, "QuitItem", tr("Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // The stack signals only changes of canUndo and canRedo, so the state for the empty stack is
    // set by hand here.
    UndoItem->setEnabled(false);
    RedoItem->setEnabled(false);

    ListMenu = new QMenu(ListBox);
    ListMenu->setObjectName(QStringLiteral("ListMenu"));
    ListMenu->addActions({InsertItem, DeleteItem});
    ListMenu->addSeparator();
    ListMenu->addActions({UndoItem, RedoItem});
    ListMenu->addSeparator();
    ListMenu->addAction(OpenListItem);
    RecentListsMenu = ListMenu->addMenu(tr("Recent lists"));
    RecentListsMenu->setObjectName(QStringLiteral("RecentListsMenu"));
    ListMenu->addActions({SaveListItem, SaveListAsItem});
    ListMenu->addSeparator();
    ListMenu->addAction(QuitItem);
    ListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { ListMenu->popup(ListBox->viewport()->mapToGlobal(at)); });

    connect(InsertItem, &QAction::triggered, this, &TMainForm::InsertButtonClick);
    connect(DeleteItem, &QAction::triggered, this, &TMainForm::DeleteButtonClick);
    connect(UndoItem, &QAction::triggered, UndoStack, &QUndoStack::undo);
    connect(RedoItem, &QAction::triggered, UndoStack, &QUndoStack::redo);
    connect(UndoStack, &QUndoStack::canUndoChanged, UndoItem, &QAction::setEnabled);
    connect(UndoStack, &QUndoStack::canRedoChanged, RedoItem, &QAction::setEnabled);
    connect(OpenListItem, &QAction::triggered, this, &TMainForm::OpenListClick);
    connect(SaveListItem, &QAction::triggered, this, &TMainForm::SaveListClick);
    connect(SaveListAsItem, &QAction::triggered, this, &TMainForm::SaveListAsClick);
    connect(QuitItem, &QAction::triggered, this, &QWidget::close);
    // A new look of the preview is part of the list's settings, so it goes to the undo history
    // too.
    connect(Image, &PreviewImage::LookChange, this, &TMainForm::NoteChange);

    // This finds only the fields that exist now, so the controls must be created before
    // CreateListCommands runs. A field added later would keep undo keys for its own history.
    auto* undoKeys = new UndoKeysToWindow(this);
    for (QLineEdit* field : client_->findChildren<QLineEdit*>())
        field->installEventFilter(undoKeys);

    // The handlers ask through these two members rather than calling the dialogs directly, so the
    // questions can be replaced without changing the handlers.
    AskSaveChanges = [this] { return AskWithBox(this, listPath_); };
    AskListFile = [this](ListDialog dialog) { return AskWithDialog(this, dialog); };
    setAcceptDrops(true);
    UpdateRecentLists();
}

// Gathers the list from the controls, which hold the current state; only the profile name comes
// from a member. Undo states, saving and the check for unsaved changes all start from this result.
sign::SignList TMainForm::CurrentList() const
{
    sign::SignList list;
    const QStringList fonts = FontComboBox->Items();
    for (int i = 0; i < ListBox->Count(); ++i)
        list.messages.push_back(sign::MessageOfLine(LineFields(i), fonts));
    sign::ListSettings& s = list.settings;
    s.widthPanels = WidthEdit->Value();
    s.heightPanels = HeightEdit->Value();
    s.delay = DelayEdit->Value();
    s.shift8 = Shift8CheckBox->isChecked();
    s.vertical = VerticalCheckBox->isChecked();
    s.animate = AnimateCheckBox->isChecked();
    s.allMessages = AllMessagesCheckBox->isChecked();
    s.color = Image->Look().color;
    s.leds = Image->Look().leds;
    s.evenLedSize = Image->Look().evenLedSize;
    s.profile = profileName_;
    return list;
}

// Compares the formatted text with that of the last open or save, or of the start-up list. Undoing
// back to that state therefore counts as unchanged, without a flag to maintain.
bool TMainForm::HasUnsavedChanges() const
{
    return sign::FormatList(CurrentList()) != savedList_;
}

void TMainForm::ShowList(const sign::SignList& list, int selected)
{
    {
        // Setting the controls one by one passes through mixtures of the old and new list. While
        // showing_ is set NoteChange returns at once, so none of these becomes an undo step. The
        // guard clears the flag even if a setter throws.
        showing_ = true;
        const auto done = qScopeGuard([this] { showing_ = false; });
        QStringList lines, fonts;
        for (const sign::ListMessage& m : list.messages) {
            lines.append(render::FormatMessageLine(m.effect, m.font, m.size, m.style, m.text));
            fonts.append(m.font);
        }
        ListBox->SetLines(lines, fonts);
        const sign::ListSettings& s = list.settings;
        WidthEdit->SetValue(s.widthPanels);
        HeightEdit->SetValue(s.heightPanels);
        DelayEdit->SetValue(s.delay);
        Shift8CheckBox->setChecked(s.shift8);
        VerticalCheckBox->setChecked(s.vertical);
        AllMessagesCheckBox->setChecked(s.allMessages);
        AnimateCheckBox->setChecked(s.animate);
        Image->SetLook({s.leds, s.evenLedSize, s.color});
        ShowProfile(s.profile);
        // Brings the index into the list: with three lines, 5 becomes 2 and -1 becomes 0.
        ListBox->SetItemIndex(std::clamp(selected, 0, ListBox->Count() - 1));
    }
    // Runs after showing_ is cleared, so a NoteChange reached from here compares the complete new
    // state with the noted one.
    ListBoxClick();
}

void TMainForm::OpenList(const QString& path)
{
    // The file is read before the question is asked, so if reading throws, the current list is
    // still on show and the user has not been asked about it.
    sign::SignList list = sign::ReadList(path, FontComboBox->Items());
    if (!MaySetListAside())
        return;
    {
        // Names the undo step that showing the list makes, and keeps NoteChange from taking it for
        // typing.
        command_ = QStringLiteral("Open list");
        const auto done = qScopeGuard([this] { command_.clear(); });
        ShowList(list, 0);
    }
    listPath_ = QFileInfo(path).absoluteFilePath();
    // Taken from the controls, not from the file, so a value that the controls adjust does not
    // make a freshly opened list look changed.
    savedList_ = sign::FormatList(CurrentList());
    RememberList(listPath_);
    // A NoteChange during ShowList may have set the title with the previous path and saved text;
    // this brings it up to date.
    ShowListTitle();
    // Appended last, because only the first warning is shown and those from reading the file take
    // precedence.
    if (const QString warning = sign::UnknownProfileWarning(list, profiles_); !warning.isEmpty())
        list.warnings.append(warning);
    if (!list.warnings.isEmpty())
        StatusBar->SetText(list.warnings.constFirst());
}

void TMainForm::SaveListTo(const QString& path)
{
    const sign::SignList list = CurrentList();
    // Must come before the members change: if writing throws, the list keeps its old path and
    // still counts as unsaved.
    sign::WriteList(list, path);
    listPath_ = QFileInfo(path).absoluteFilePath();
    savedList_ = sign::FormatList(list);
    RememberList(listPath_);
    ShowListTitle();
}

void TMainForm::OpenListClick()
{
    const QString path = AskListFile(ListDialog::Open);
    if (!path.isEmpty())
        OpenList(path);
}

// Returns whether the list was written, which MaySetListAside needs to know; false means that the
// file dialog was cancelled. A failed write arrives as an exception instead.
bool TMainForm::SaveListClick()
{
    if (listPath_.isEmpty())
        return SaveListAsClick();
    SaveListTo(listPath_);
    return true;
}

bool TMainForm::SaveListAsClick()
{
    const QString path = AskListFile(ListDialog::Save);
    if (path.isEmpty())
        return false;
    SaveListTo(path);
    return true;
}

// Returns true when the caller may replace the list or close the window: nothing is unsaved, the
// user discards the changes, or the save succeeds. Cancelling the file dialog during that save
// also gives false.
bool TMainForm::MaySetListAside()
{
    if (!HasUnsavedChanges())
        return true;
    switch (AskSaveChanges()) {
    case SaveChanges::Discard:
        return true;
    case SaveChanges::Cancel:
        return false;
    case SaveChanges::Save:
        break;
    }
    // A save that fails keeps the window and its changes.
    try {
        return SaveListClick();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        return false;
    }
}

void TMainForm::ShowListTitle()
{
    // Until the list has a file, the title set at start stays.
    if (listPath_.isEmpty())
        return;
    // Qt shows an asterisk in place of "[*]" while the window is marked as modified, and nothing
    // otherwise.
    setWindowTitle(sign::TitlePrefix + listPath_ + QStringLiteral("[*]"));
    setWindowModified(HasUnsavedChanges());
}

void TMainForm::RememberList(const QString& path)
{
    QSettings stored = Stored();
    QStringList recent = stored.value(RecentListsKey).toStringList();
    // Removing the path first moves a known list to the front instead of repeating it. From A, B,
    // C, D, E, opening C gives C, A, B, D, E; opening a new F gives F, A, B, C, D, and E drops
    // out.
    recent.removeAll(path);
    recent.prepend(path);
    stored.setValue(RecentListsKey, recent.mid(0, RecentListCount));
    UpdateRecentLists();
}

void TMainForm::UpdateRecentLists()
{
    RecentListsMenu->clear();
    const QStringList recent = Stored().value(RecentListsKey).toStringList();
    for (const QString& path : recent) {
        QAction* item = RecentListsMenu->addAction(path);
        // The path is captured by value, as the loop's list is gone by the time the item is
        // clicked.
        connect(item, &QAction::triggered, this, [this, path] { OpenList(path); });
    }
    RecentListsMenu->setEnabled(!recent.isEmpty());
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // QuitItem comes through here as well, since it calls close. Ignoring the event keeps the
    // window open, and FormClose runs only once closing is settled.
    if (!MaySetListAside()) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Without this acceptance Qt delivers no drop, so several files, or a link to a web page, are
    // refused while still being dragged.
    if (urls.size() == 1 && urls.constFirst().isLocalFile())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    // Takes the same path as the menu, so a dropped file also raises the question about unsaved
    // changes.
    OpenList(urls.constFirst().toLocalFile());
}

} // namespace app
