#include "app/widgets/ComboBox.h"

#include "app/widgets/ComboBoxAccessible.h"
#include "app/widgets/ItemHeightDelegate.h"

#include <QSignalBlocker>

namespace app {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    InstallComboBoxAccessible();
    setItemDelegate(new ItemHeightDelegate(16, this));
    connect(this, &QComboBox::currentIndexChanged, this, &ComboBox::Change);
}

QStringList ComboBox::Items() const
{
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    return items;
}

void ComboBox::SetItems(const QStringList& items)
{
    const QSignalBlocker quiet(this);
    clear();
    addItems(items);
    setCurrentIndex(-1);
}

void ComboBox::SetItemIndex(int index)
{
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

} // namespace app
