#include "app/widgets/ListBox.h"

#include "app/widgets/ItemHeightDelegate.h"

#include <QSignalBlocker>

#include <memory>

namespace app {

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

void ListBox::SetLine(int index, const QString& line)
{
    const QSignalBlocker quiet(this);
    item(index)->setText(line);
}

void ListBox::InsertLine(int index, const QString& line)
{
    const QSignalBlocker quiet(this);
    insertItem(index, line);
}

void ListBox::DeleteLine(int index)
{
    const QSignalBlocker quiet(this);
    const std::unique_ptr<QListWidgetItem> removed(takeItem(index));
}

void ListBox::SetLines(const QStringList& lines)
{
    const QSignalBlocker quiet(this);
    clear();
    addItems(lines);
}

void ListBox::Exchange(int first, int second)
{
    const QSignalBlocker quiet(this);
    const QString text = item(first)->text();
    item(first)->setText(item(second)->text());
    item(second)->setText(text);
}

void ListBox::SetItemIndex(int index)
{
    const QSignalBlocker quiet(this);
    setCurrentRow(index);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent*) const
{
    return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}

} // namespace app
