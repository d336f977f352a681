#pragma once
#include <QCheckBox>

namespace app {

// A check box whose click event follows every change of its state, also one made by the program.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
    {
        connect(this, &QCheckBox::toggled, this, &CheckBox::Click);
    }

signals:
    void Click();
};

} // namespace app
