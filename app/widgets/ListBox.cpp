/*
 * Keeps each line's text and font name together in one list item, the font under a data role that
 * is not drawn. Methods that change lines or the selection block the widget's signals, so
 * currentRowChanged reaches Click just for the user's moves. Apart from SetItemIndex and SetLines,
 * the methods taking an index need it to name an existing line, since item() is null otherwise;
 * InsertLine also takes Count().
 */
#include "app/widgets/ListBox.h"

#include "app/widgets/ItemHeightDelegate.h"

#include <QSignalBlocker>

#include <memory>

namespace app {
namespace {

constexpr int FontRole = Qt::UserRole;

} // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Long lines are cut at the right edge, as a plain list shows them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new ItemHeightDelegate(16, this));
    connect(this, &QListWidget::currentRowChanged, this, &ListBox::Click);
}

QString ListBox::Line(int index) const
{
    return item(index)->text();
}

QString ListBox::LineFont(int index) const
{
    return item(index)->data(FontRole).toString();
}

// Calling this without a font clears the name kept so far, as the empty default is stored too.
void ListBox::SetLine(int index, const QString& line, const QString& font)
{
    const QSignalBlocker quiet(this);
    item(index)->setText(line);
    item(index)->setData(FontRole, font);
}

void ListBox::InsertLine(int index, const QString& line, const QString& font)
{
    const QSignalBlocker quiet(this);
    insertItem(index, line);
    item(index)->setData(FontRole, font);
}

void ListBox::DeleteLine(int index)
{
    const QSignalBlocker quiet(this);
    // takeItem hands over ownership of the item, so it must be deleted here.
    const std::unique_ptr<QListWidgetItem> removed(takeItem(index));
}

void ListBox::SetLines(const QStringList& lines, const QStringList& fonts)
{
    const QSignalBlocker quiet(this);
    clear();
    addItems(lines);
    // Stops at the shorter list: with three lines and one font, the last two lines keep no font.
    for (int i = 0; i < int(fonts.size()) && i < count(); ++i)
        item(i)->setData(FontRole, fonts[i]);
}

// Swaps the contents and leaves the items in their rows, so the current row does not move.
void ListBox::Exchange(int first, int second)
{
    const QSignalBlocker quiet(this);
    const QString text = item(first)->text();
    const QVariant font = item(first)->data(FontRole);
    item(first)->setText(item(second)->text());
    item(first)->setData(FontRole, item(second)->data(FontRole));
    item(second)->setText(text);
    item(second)->setData(FontRole, font);
}

void ListBox::SetItemIndex(int index)
{
    const QSignalBlocker quiet(this);
    setCurrentRow(index);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent*) const
{
    // Ignores the modifier keys, so Ctrl+click cannot deselect the line; an invalid index, as from
    // a click below the last line, changes nothing.
    return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}

} // namespace app
