#pragma once
#include <QStringList>

class QComboBox;

namespace app {

// The texts of a combo box's items, in order.
QStringList ItemTexts(const QComboBox& box);

// Replaces a combo box's items, none of them selected, without raising any signal.
void ReplaceItems(QComboBox& box, const QStringList& items);

} // namespace app
