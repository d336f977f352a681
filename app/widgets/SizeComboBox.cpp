#include "app/widgets/SizeComboBox.h"

#include "app/widgets/ComboItems.h"
#include "app/widgets/FocusExit.h"
#include "app/widgets/ComboBoxAccessible.h"
#include "app/widgets/ItemHeightDelegate.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace app {
namespace {

bool IsTyped(QChar key)
{
    return key.unicode() >= 32 && key.unicode() != 127;
}

// Keys that belong to the dropped-down list itself rather than to the edit field.
bool ClosesList(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Escape || event.key() == Qt::Key_F4 ||
           ((event.key() == Qt::Key_Up || event.key() == Qt::Key_Down) && (event.modifiers() & Qt::AltModifier));
}

} // namespace

SizeComboBox::SizeComboBox(QWidget* parent) : QComboBox(parent)
{
    InstallComboBoxAccessible();
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setItemDelegate(new ItemHeightDelegate(16, this));
    // The limit holds for typing only: a validator is not consulted when the program sets the text.
    lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,2}")), lineEdit()));
    // Picking an item is the user's act alone: the box must not pick the item matching its text
    // on its own when editing ends.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
    // While the list is dropped down, the keys keep going to the edit field.
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &SizeComboBox::Pick);
}

QString SizeComboBox::Text() const
{
    return lineEdit()->text();
}

void SizeComboBox::SetText(const QString& text)
{
    const QSignalBlocker quiet(this);
    lineEdit()->setText(text);
}

QStringList SizeComboBox::Items() const
{
    return ItemTexts(*this);
}

void SizeComboBox::SetItems(const QStringList& items)
{
    const QString shown = Text();
    ReplaceItems(*this, items);
    SetText(shown);
}

void SizeComboBox::Pick(int index)
{
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
        lineEdit()->setText(itemText(index));
    }
    view()->setCurrentIndex(model()->index(index, modelColumn()));
    emit Select();
}

void SizeComboBox::Complete()
{
    const QString typed = Text();
    if (typed.isEmpty())
        return;
    const QStringList items = Items();
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i].startsWith(typed, Qt::CaseInsensitive))
            continue;
        const bool another = i != currentIndex();
        {
            const QSignalBlocker quiet(this);
            setCurrentIndex(i);
            lineEdit()->setText(typed + items[i].mid(typed.size()));
            lineEdit()->setSelection(typed.size(), items[i].size() - typed.size());
        }
        view()->setCurrentIndex(model()->index(i, modelColumn()));
        if (another)
            emit Select();
        return;
    }
}

void SizeComboBox::DropDown()
{
    // Showing the list drops the edit field's selection, which the typed character replaces.
    QLineEdit* edit = lineEdit();
    const int start = edit->selectionStart();
    const int length = edit->selectionLength();
    const int cursor = edit->cursorPosition();
    showPopup();
    if (start >= 0)
        edit->setSelection(start, length);
    else
        edit->setCursorPosition(cursor);
}

void SizeComboBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const QChar key = text.size() == 1 ? text.front() : QChar();
    if (!key.isNull())
        emit KeyPress(key);
    if (!IsTyped(key)) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (!view()->isVisible())
        DropDown();
    const QString before = Text();
    QComboBox::keyPressEvent(event);
    if (Text() != before)
        Complete();
}

void SizeComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (LeavesControl(*this, *event))
        emit Exit();
}

bool SizeComboBox::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (watched != view() || !key || ClosesList(*static_cast<QKeyEvent*>(event)))
        return QComboBox::eventFilter(watched, event);
    // Claiming the key as a plain key press keeps the list from picking its current item on Enter.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    auto* press = static_cast<QKeyEvent*>(event);
    if (press->key() == Qt::Key_Tab || press->key() == Qt::Key_Backtab) {
        hidePopup();
        focusNextPrevChild(press->key() == Qt::Key_Tab && !(press->modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter)
        hidePopup();
    keyPressEvent(press);
    return true;
}

} // namespace app
