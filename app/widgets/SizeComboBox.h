#pragma once
#include <QComboBox>
#include <QStringList>

namespace app {

// A combo box with an edit field for at most 2 typed characters. Its list drops down at the
// first typed character, and each typed character completes the text to the first item that
// begins with it; reaching another item that way counts as picking it (Select).
// Setting its text or its items from the program raises nothing.
class SizeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit SizeComboBox(QWidget* parent);

    QString Text() const;
    void SetText(const QString& text);
    QStringList Items() const;
    // Replaces the items; the text shown stays.
    void SetItems(const QStringList& items);
    int ItemIndex() const { return currentIndex(); }  // the item picked last; -1: none

signals:
    void Exit();             // the focus went to another control
    void KeyPress(QChar key);
    void Select();           // the user picked an item

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DropDown();
    void Complete();
    void Pick(int index);
};

} // namespace app
