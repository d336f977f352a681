/*
 * Builds sign windows over a made-up font set, drives them with synthetic keys and clicks, and
 * reads back what their lists hold. A test first gets a shown and active window, because keys go
 * to whichever widget holds the focus in the whole application. Every input helper then ends by
 * letting pending events run and giving the activation back to the window, so calls can follow one
 * another directly. An ASSERT that fails in one of these helpers ends that helper and not the
 * calling test.
 */
#include "support_form.h"

#include "app/widgets/ListBox.h"
#include "app/widgets/PreviewImage.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace app::testing {

// Each function holds its own copy of the data, so the source outlives the FakeFonts it came from,
// as it must for the temporary in ShowTestForm. Changes made to the struct afterwards do not reach
// it. A family without an entry in reports gives an empty list.
sign::FontSource FakeFonts::Source() const
{
    return {[families = families] { return families; },
            [reports = reports](const QString& family) { return reports.value(family); },
            [pixelsPerInch = pixelsPerInch] { return pixelsPerInch; },
            [pixelFamilies = pixelFamilies] { return pixelFamilies; }};
}

// For 10 points: (10 * 4 + 1) / 3 is 13 pixels in integer division, and 13 * 72 / 96 is 9.75,
// which rounds back to 10. The report then holds a height of 15 with 2 of leading.
surface::FontReport PointsAt96(int points)
{
    // A pixel height that converts back to points without a tie; 2 pixels of leading on top.
    return {(points * 4 + 1) / 3 + 2, 2};
}

FakeFonts SomeFonts()
{
    FakeFonts fonts;
    fonts.families = {QStringLiteral("sheldon narrow"), QStringLiteral("dina"), QStringLiteral("TERMINAL"),
                      QStringLiteral("sheldon"), QStringLiteral("Courier New")};
    // Map keys are case-sensitive, so this entry answers to "Dina" and not to the "dina" listed
    // above. The sizes are out of order on purpose of the data: 10, 8, 12. "Courier New" gets no
    // entry at all.
    fonts.reports[QStringLiteral("Dina")] = {PointsAt96(10), PointsAt96(8), PointsAt96(12)};
    fonts.reports[QStringLiteral("Terminal")] = {PointsAt96(24)};
    fonts.reports[QStringLiteral("Sheldon")] = {PointsAt96(13), PointsAt96(7)};
    fonts.reports[QStringLiteral("Sheldon Narrow")] = {PointsAt96(9)};
    return fonts;
}

std::unique_ptr<TMainForm> ShowForm(const FakeFonts& fonts)
{
    auto form = std::make_unique<TMainForm>(fonts.Source());
    form->show();
    form->activateWindow();
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
}

void TestForm::AddMessage(gif::TGIFImage& image, int index)
{
    // Noted before the drawing, so the index is recorded whichever branch draws the message.
    rendered.append(index);
    if (addMessage)
        addMessage(image, index);
    else
        TMainForm::AddMessage(image, index);
}

std::unique_ptr<TestForm> ShowTestForm()
{
    auto form = std::make_unique<TestForm>(SomeFonts().Source());
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
}

// A modal dialog blocks its caller in a nested event loop, where this timer still fires. Call this
// before the action that opens the dialog, and keep the result alive until then.
std::unique_ptr<QTimer> OnNextModal(std::function<void(QWidget*)> answer)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the answer runs, since an answer that runs the event loop would
            // otherwise be called again for the same dialog.
            t->stop();
            answer(modal);
        }
    });
    timer->start();
    return timer;
}

BuildCounter::BuildCounter(TMainForm& form) : spy_(form.RefreshButton, &QPushButton::clicked) {}

namespace {

// The offscreen platform activates each drop-down list it shows, a little later, and leaves
// nothing active when the list closes; a window system hands the activation back to the window.
void Reactivate()
{
    QCoreApplication::processEvents();
    // An open list or menu keeps the keyboard, and the next key is meant for it.
    if (QApplication::activePopupWidget())
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TMainForm*>(window) && window->isVisible() && !window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
    }
}

QWidget* KeyboardTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

} // namespace

void Type(const QString& text)
{
    for (const QChar c : text) {
        // Looked up anew for each character, because the key before it may have opened or closed a
        // list or moved the focus. Characters outside Latin-1 turn into 0 below, so the text has
        // to stay within Latin-1.
        QWidget* target = KeyboardTarget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c.toLatin1());
        Reactivate();
    }
}

void Press(Qt::Key key)
{
    QWidget* target = KeyboardTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
    Reactivate();
}

namespace {

// Clicks through the window, as the window system delivers a click: an open drop-down list
// closes first and the press then reaches the widget under the mouse.
void ClickAt(QWidget* widget, const QPoint& position)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, position));
    Reactivate();
}

} // namespace

void Click(QWidget* widget)
{
    ClickAt(widget, widget->rect().center());
}

void ClickLine(TMainForm& form, int line)
{
    // The item's rectangle is in viewport coordinates, so the line must exist and be scrolled into
    // view for the click to hit it.
    ClickAt(form.ListBox->viewport(), form.ListBox->visualItemRect(form.ListBox->item(line)).center());
}

void ChoosePreviewItem(TMainForm& form, const QStringList& captions)
{
    QWidget* window = form.window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, form.Image->mapTo(window, QPoint(4, 4)));
    for (const QString& caption : captions) {
        // Each menu is the active popup once it shows; a submenu opens a moment after its item
        // is clicked.
        const auto shownItem = [&]() -> std::pair<QMenu*, QAction*> {
            // The caption must equal the action's text exactly, including any mnemonic ampersand.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu && menu->isVisible())
                for (QAction* action : menu->actions())
                    if (action->text() == caption)
                        return {menu, action};
            return {nullptr, nullptr};
        };
        // Each menu level gets its own 5 seconds.
        const QDeadlineTimer deadline(5000);
        while (!shownItem().first && !deadline.hasExpired())
            QTest::qWait(10);
        const auto [menu, item] = shownItem();
        ASSERT_NE(item, nullptr) << "no menu shows " << caption.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    Reactivate();
}

QStringList Lines(TMainForm& form)
{
    QStringList lines;
    for (int i = 0; i < form.ListBox->Count(); ++i)
        lines.append(form.ListBox->Line(i));
    return lines;
}

QStringList Items(const QWidget* comboBox)
{
    const auto* box = qobject_cast<const QComboBox*>(comboBox);
    QStringList items;
    // A widget that is no combo box leaves box null, and the result is then an empty list.
    for (int i = 0; box && i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace app::testing
