/*
 * Steps, filters and limits a whole number that is stored only as the field's text. Value() parses
 * that text anew on each call, and both the buttons and the arrow keys write through SetValue(),
 * which clamps. Typed keys must pass Accepts(), which judges characters and not the range.
 */
#include "app/widgets/SpinEdit.h"

#include "app/widgets/FocusExit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

namespace app {
namespace {

constexpr int SpinButtonWidth = 15;  // pixels

} // namespace

SpinEdit::SpinEdit(int minValue, int maxValue, QWidget* parent)
    : QLineEdit(parent), min_(minValue), max_(maxValue),
      up_(CreateSpinButton(Qt::UpArrow, QStringLiteral("SpinUpButton"), 1)),
      down_(CreateSpinButton(Qt::DownArrow, QStringLiteral("SpinDownButton"), -1))
{
    setTextMargins(0, 0, SpinButtonWidth, 0);
    connect(this, &QLineEdit::textChanged, this, &SpinEdit::Change);
}

QToolButton* SpinEdit::CreateSpinButton(Qt::ArrowType arrow, const QString& name, int step)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    // A spin button works on its field, so pressing it moves the focus there first.
    connect(button, &QToolButton::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    // The step starts from the unclamped value and the result is clamped: with a range of 1 to 50
    // and "70" typed, up gives 71 and down gives 69, and both end as 50.
    connect(button, &QToolButton::clicked, this, [this, step] { SetValue(Value() + step); });
    return button;
}

int SpinEdit::Value() const
{
    bool ok = false;
    // Empty text and numbers too large for an int fail to parse as well, so they read as min_.
    const int value = text().toInt(&ok, 10);
    return ok ? value : min_;
}

void SpinEdit::SetValue(int value)
{
    setText(QString::number(std::clamp(value, min_, max_)));
}

// A key without text, such as Shift or Left, gives the loop nothing to refuse and passes.
bool SpinEdit::Accepts(const QString& typed) const
{
    const QString separator = locale().decimalPoint();
    for (const QChar c : typed) {
        // Editing keys (backspace, delete, escape) and shortcuts pass; Enter is no character
        // of a number.
        const bool control = (c.unicode() < 32 || c.unicode() == 127) && c != QLatin1Char('\r');
        const bool numeric = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
                             c == QLatin1Char('-') || separator.contains(c);
        if (!control && !numeric)
            return false;
    }
    return true;
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        SetValue(Value() + (event->key() == Qt::Key_Up ? 1 : -1));
        event->accept();
        return;
    }
    // Return carries "\r", so it beeps and stops here without reaching QLineEdit's own handling.
    if (!Accepts(event->text())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    // Only a number out of range is rewritten, so "007" stays as typed. This runs before the base
    // handler, so whoever hears editingFinished from it reads the clamped number.
    if (LeavesControl(*this, *event) && std::clamp(Value(), min_, max_) != Value())
        SetValue(Value());
    QLineEdit::focusOutEvent(event);
}

void SpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The lower button takes the odd pixel: a height of 21 splits into 10 and 11, leaving no gap.
    const int upper = height() / 2;
    up_->setGeometry(width() - SpinButtonWidth, 0, SpinButtonWidth, upper);
    down_->setGeometry(width() - SpinButtonWidth, upper, SpinButtonWidth, height() - upper);
}

} // namespace app
