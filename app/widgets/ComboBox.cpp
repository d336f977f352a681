/*
 * Relays the toolkit's currentIndexChanged as Change, and keeps the program's own changes quiet by
 * blocking signals while it makes them.
 */
#include "app/widgets/ComboBox.h"

#include "app/widgets/ComboBoxAccessible.h"
#include "app/widgets/ComboItems.h"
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
    return ItemTexts(*this);
}

void ComboBox::SetItems(const QStringList& items)
{
    ReplaceItems(*this, items);
}

void ComboBox::SetItemIndex(int index)
{
    // Blocks currentIndexChanged, and with it Change, until the function returns; index -1 clears
    // the selection.
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

} // namespace app
