#pragma once
#include <QComboBox>
#include <QStringList>

namespace app {

// A drop-down list without typing. Only the user's choice of another item raises Change;
// filling it or selecting an item from the program raises nothing.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent);

    QStringList Items() const;
    void SetItems(const QStringList& items);
    int ItemIndex() const { return currentIndex(); }  // -1: no item selected
    void SetItemIndex(int index);

signals:
    void Change();
};

} // namespace app
