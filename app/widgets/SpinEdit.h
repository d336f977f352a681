#pragma once
#include <QLineEdit>

class QToolButton;

namespace app {

// A whole-number field with spin buttons. The text is held to the range only when the field
// loses the focus; until then any typed number stands. Change follows every change of the
// text, by the user or the program.
class SpinEdit : public QLineEdit {
    Q_OBJECT
public:
    SpinEdit(int minValue, int maxValue, QWidget* parent);

    // The text as a whole number, not held to the range; MinValue() when it is none.
    int Value() const;
    // Shows value held to the range.
    void SetValue(int value);
    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* CreateSpinButton(Qt::ArrowType arrow, const QString& name, int step);
    bool Accepts(const QString& typed) const;

    int min_;
    int max_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace app
