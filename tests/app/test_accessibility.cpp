// What a screen reader finds in the window: every control by name, role and hint, the preview
// by what it shows, and the preview's menu from the keyboard.
#include "support_form.h"

#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/Panel.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SizeComboBox.h"
#include "app/widgets/StatusBar.h"
#include "gif/GIFImage.h"
#include "render/Stamp.h"
#include "surface/Bitmap.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <map>

namespace app::testing {
namespace {

// What one control tells a screen reader, copied out of its interface so that the tests can
// compare plain values.
struct Announced {
    QString name;
    QAccessible::Role role;
    QString description;
};

// The interfaces of the window's accessible tree that stand for a named control, by name.
void Collect(QAccessibleInterface* node, std::map<QString, Announced>& found, int depth = 0)
{
    // Bounds the recursion should a node turn up among its own descendants. The failure returns
    // from this level only, and the levels above go on with their other children.
    ASSERT_LT(depth, 20) << "the tree does not end";
    // Nodes without an object or an object name are not recorded, but their children are still
    // visited. If two nodes share an object name, the one visited later replaces the earlier.
    if (const QObject* object = node->object(); object && !object->objectName().isEmpty())
        found[object->objectName()] = {node->text(QAccessible::Name), node->role(),
                                       node->text(QAccessible::Description)};
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            Collect(child, found, depth + 1);
}

std::map<QString, Announced> Walk(TMainForm& form)
{
    std::map<QString, Announced> found;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&form);
    // A missing root is reported here and leaves the map empty, so the lookups in the test fail as
    // well instead of reading through a null pointer.
    EXPECT_NE(root, nullptr);
    if (root)
        Collect(root, found);
    return found;
}

TEST(AccessibilityTest, EveryControlHasItsNameRoleAndHint)
{
    const auto form = ShowForm();
    const std::map<QString, Announced> found = Walk(*form);
    // The first column is the object name used to find the control, the second the name that is
    // announced. They often differ: "Image" is announced as "Preview", and "Edit" as "Message".
    const struct {
        const char* control;
        const char* name;
        QAccessible::Role role;
        const char* description;
    } expected[] = {
        {"Edit", "Message", QAccessible::EditableText, "Message text"},
        {"AnimateCheckBox", "Animate", QAccessible::CheckBox, "Check this box to Animate the preview"},
        {"AllMessagesCheckBox", "Include all messages", QAccessible::CheckBox,
         "Check this box to include all messages"},
        {"Shift8CheckBox", "Use 8 pixel horizontal shifts", QAccessible::CheckBox,
         "Check this box to use 8 pixel shifts, useful if there is a physical gap between display panels"},
        {"VerticalCheckBox", "Vertically center", QAccessible::CheckBox,
         "Check this box to vertically center the text on the display"},
        {"WidthEdit", "Display width", QAccessible::EditableText, "Number of display panels in width"},
        {"HeightEdit", "Height", QAccessible::EditableText, "Number of display panels in height"},
        {"DelayEdit", "Delay", QAccessible::EditableText,
         "Delay in 0.01s between horizontal pixel shifts (1= very fast, 50 = very slow)"},
        {"ListBox", "Messages", QAccessible::List, "List of messages to display"},
        {"InsertButton", "Insert", QAccessible::Button, "Insert a new message"},
        {"DeleteButton", "Delete", QAccessible::Button, "Delete the current message"},
        {"UpButton", "Up", QAccessible::Button, "Move the current message up"},
        {"DownButton", "Down", QAccessible::Button, "Move the current message down"},
        {"SaveButton", "Save...", QAccessible::Button, "Save the animation to a GIF file"},
        {"EffectComboBox", "Effect", QAccessible::ComboBox, "Special effect"},
        {"FontComboBox", "Font", QAccessible::ComboBox, "Font name"},
        {"SizeComboBox", "Size", QAccessible::ComboBox, "Font size"},
        {"StyleComboBox", "Style", QAccessible::ComboBox, "Font style"},
        {"Image", "Preview", QAccessible::Graphic, "frame 1 of 1"},
    };
    for (const auto& control : expected) {
        const auto at = found.find(QLatin1String(control.control));
        // ASSERT, because the lines below read through the iterator, which must not be the end of
        // the map.
        ASSERT_NE(at, found.end()) << control.control << " is not in the accessible tree";
        EXPECT_EQ(at->second.name.toStdString(), control.name) << control.control;
        EXPECT_EQ(at->second.role, control.role) << control.control;
        EXPECT_EQ(at->second.description.toStdString(), control.description) << control.control;
    }

    // A combo box's item is its value, never its name.
    for (const auto& [box, item] :
         {std::pair{form->EffectComboBox, "Rotate"}, std::pair{form->StyleComboBox, "Regular"}})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Value).toStdString(), item);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->SizeComboBox)->text(QAccessible::Value).toStdString(), "6");

    // Whatever the keyboard reaches carries a name, and no two carry the same.
    std::map<QString, QString> controlByName;
    // This pass goes by the widgets and not by the table above, so a control added to the window
    // later is checked too, without anyone listing it.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        // Leaves out what Tab cannot stop at: hidden widgets, those without Tab focus, and those
        // that hand their focus to a proxy. Widgets without an object name are skipped because
        // Collect records none of them.
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() ||
            widget->objectName().isEmpty())
            continue;
        const auto at = found.find(widget->objectName());
        ASSERT_NE(at, found.end()) << widget->objectName().toStdString();
        EXPECT_FALSE(at->second.name.isEmpty()) << widget->objectName().toStdString();
        // emplace keeps the existing entry when the name is taken and returns it with added false.
        // The message can therefore name both controls: the earlier one through same, and the
        // current widget.
        const auto [same, added] = controlByName.emplace(at->second.name, widget->objectName());
        EXPECT_TRUE(added) << same->second.toStdString() << " and " << widget->objectName().toStdString()
                           << " are both announced as " << at->second.name.toStdString();
    }
}

// Appends frames of one colour, each stamped with a delay, as the effects engine does.
void AppendFrames(gif::TGIFImage& image, int count)
{
    // The frame has to match the image's screen size, so it is taken from the image. The same
    // bitmap serves for all the frames.
    surface::Bitmap frame(image.ScreenWidth(), image.ScreenHeight());
    frame.SetBrushColor(surface::Black);
    frame.FillRect({0, 0, frame.Width(), frame.Height()});
    for (int i = 0; i < count; ++i) {
        image.AppendFrame(frame);
        // Follows each append directly, since the call names no frame by number.
        render::StampFrame(image, 1);
    }
}

TEST(AccessibilityTest, ThePreviewTellsTheFrameItShowsWithoutAnEventPerFrame)
{
    const auto form = ShowTestForm();
    // Set before the Animate box is checked below, so the animation that then runs consists of
    // these 12 frames and does not depend on a font or a message.
    form->addMessage = [](gif::TGIFImage& image, int) { AppendFrames(image, 12); };
    // Code that sends accessibility events may first ask whether accessibility is active. Without
    // this, a count of 0 could simply mean that nothing was listening.
    QAccessible::setActive(true);
    // Static because the handler is a plain function pointer, so its lambda cannot capture a
    // local. It is set to 0 separately because a static keeps its value if the test is repeated in
    // one process.
    static int descriptionEvents;
    descriptionEvents = 0;
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::DescriptionChanged)
            ++descriptionEvents;
    });
    QAccessibleInterface* preview = QAccessible::queryAccessibleInterface(form->Image);
    ASSERT_NE(preview, nullptr);

    QStringList seen;
    // The description is read at the very moment the counter changes. The two agree only if the
    // preview already stands on the new frame when the status bar is told; the other order would
    // put the description one frame behind.
    QObject::connect(form->StatusBar, &QStatusBar::messageChanged, [&](const QString& counter) {
        seen.append(counter + QStringLiteral(" / ") + preview->text(QAccessible::Description));
    });
    form->AnimateCheckBox->setChecked(true);
    // Waits for one message more than the 12 compared below, so the animation has gone on past its
    // last frame. Messages keep coming, which is why only the first 12 are compared.
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 13, 10000);
    // The handler and the active flag belong to the whole process, so both are put back for the
    // tests that follow.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::setActive(false);

    // The status bar counts from 0, the description as people do.
    QStringList expected;
    // The first entry is "0 of 12 / frame 1 of 12" and the last is "11 of 12 / frame 12 of 12".
    for (int i = 0; i < 12; ++i)
        expected.append(QStringLiteral("%1 of 12 / frame %2 of 12").arg(i).arg(i + 1));
    EXPECT_EQ(seen.mid(0, 12), expected);
    EXPECT_EQ(descriptionEvents, 0);
}

// The menu key and Shift+F10 open the menu once the keyboard alone has put the focus on the
// preview: Tab reaches it after the last control, and the panel around it shows the focus.
TEST(AccessibilityTest, TheKeyboardReachesThePreviewAndOpensItsMenu)
{
    const auto form = ShowTestForm();
    PreviewImage& preview = *form->Image;
    // Starts from the control just before the preview in the tab order, so a single Tab has to
    // reach it.
    form->StyleComboBox->setFocus();
    // The panel's corner pixel without focus, for comparison. If it already had the highlight
    // colour, the check after the Tab would prove nothing, hence the ASSERT_NE below.
    const QRgb bevel = form->Panel1->grab().toImage().pixel(0, 0);
    // Sent to the window and not to a widget, so that the key takes the normal route through the
    // focus.
    QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(preview.hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
    // The focus shows around the picture, in the highlight colour.
    const QRgb highlight = form->Panel1->palette().color(QPalette::Highlight).rgb();
    ASSERT_NE(bevel, highlight);
    EXPECT_EQ(form->Panel1->grab().toImage().pixel(0, 0), highlight);

    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                              {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : keys) {
        QTest::keyClick(form->windowHandle(), key, modifiers);
        QTRY_VERIFY_WITH_TIMEOUT(preview.PreviewMenu->isVisible(), 5000);
        // Goes to the menu itself, which has the keyboard while it is open.
        QTest::keyClick(preview.PreviewMenu, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!preview.PreviewMenu->isVisible(), 5000);
        // The next key in the table works only if closing the menu has left the focus on the
        // preview.
        ASSERT_TRUE(preview.hasFocus());
    }

    // F10 alone is not the menu's.
    QTest::keyClick(form->windowHandle(), Qt::Key_F10);
    // Something that must not happen gives no signal to wait for, so the menu gets 100 ms in which
    // it could appear.
    QTest::qWait(100);
    EXPECT_FALSE(preview.PreviewMenu->isVisible());
    // F10 alone may open some other popup, which would take the keyboard from later tests if it
    // stayed open.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace
} // namespace app::testing
