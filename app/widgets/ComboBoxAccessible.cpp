/*
 * Gives the window's two combo box classes an accessibility interface of their own. A factory,
 * registered once with Qt, is asked by class name and returns the interface for ComboBox and
 * SizeComboBox. The interface keeps no state: each answer is read from the live box when a screen
 * reader asks.
 */
#include "app/widgets/ComboBoxAccessible.h"

#include "app/widgets/ComboBox.h"
#include "app/widgets/SizeComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

#include <mutex>

namespace app {
namespace {

// As the toolkit's own combo box interface, but for the name: the open list is the first child,
// the edit field (when it has one) the second, and it can show its list.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return Box()->currentText();
        // An empty accessible name falls through to the toolkit's own answer.
        if (kind == QAccessible::Name && !Box()->accessibleName().isEmpty())
            return Box()->accessibleName();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = Box()->isEditable();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        return state;
    }

    // The count, child() and indexOfChild() must agree: the list's view is 0, and the edit field
    // is 1 and exists only while the box is editable.
    int childCount() const override { return Box()->lineEdit() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Box()->view());
        if (index == 1 && Box()->lineEdit())
            return QAccessible::queryAccessibleInterface(Box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && child->object() == Box()->view())
            return 0;
        if (child && Box()->lineEdit() && child->object() == Box()->lineEdit())
            return 1;
        // -1 tells the caller that the interface is no child of this box, also when it is null.
        return -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Both actions toggle: with the list open they close it, otherwise they open it.
        if (action == showMenuAction() || action == pressAction())
            Box()->view()->isVisible() ? Box()->hidePopup() : Box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* CreateComboBoxAccessible(const QString& className, QObject* object)
{
    // Compares with the class names in the meta objects, which include the namespace. The cast
    // relies on this match, so a class added here must derive from QComboBox.
    if (className == QLatin1String(ComboBox::staticMetaObject.className()) ||
        className == QLatin1String(SizeComboBox::staticMetaObject.className()))
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    // Null lets Qt go on to its other factories, so a plain QComboBox keeps the toolkit's
    // interface.
    return nullptr;
}

} // namespace

void InstallComboBoxAccessible()
{
    // Each ComboBox constructor calls this; the flag keeps the factory from being registered again
    // for each box.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(CreateComboBoxAccessible); });
}

} // namespace app
