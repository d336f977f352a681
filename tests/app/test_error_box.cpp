// The error box that shows an error a handler let escape.
#include "app/widgets/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace app {
namespace {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Shows the box and closes it as soon as it is up, noting what it showed.
SeenBox Shown(const QString& message)
{
    SeenBox seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->accept();
    });
    ShowErrorBox(message);
    return seen;
}

TEST(ErrorBoxTest, ShowsTheMessageUnderTheApplicationsName)
{
    const QString name = QApplication::applicationName();
    QApplication::setApplicationName(QStringLiteral("Marquell"));
    const SeenBox seen = Shown(QStringLiteral("Color not in color table"));
    QApplication::setApplicationName(name);
    EXPECT_EQ(seen.title, QStringLiteral("Marquell"));
    EXPECT_EQ(seen.text, QStringLiteral("Color not in color table"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
}

} // namespace
} // namespace app
