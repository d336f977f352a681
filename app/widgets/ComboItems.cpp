/*
 * Reads and replaces the items of a QComboBox, for wrappers that share no base class of their own.
 */
#include "app/widgets/ComboItems.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace app {

QStringList ItemTexts(const QComboBox& box)
{
    QStringList items;
    items.reserve(box.count());
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    return items;
}

void ReplaceItems(QComboBox& box, const QStringList& items)
{
    const QSignalBlocker quiet(box);
    box.clear();
    box.addItems(items);
    // Adding items to an empty box makes Qt select the first, so the selection is cleared last.
    box.setCurrentIndex(-1);
}

} // namespace app
