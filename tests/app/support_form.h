#pragma once
#include "sign/FontSource.h"
#include "app/MainForm.h"

#include <QList>
#include <QMap>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace app::testing {

// A known set of fonts: the installed families and what the enumeration reports for each.
struct FakeFonts {
    QStringList families;
    QStringList pixelFamilies;  // those of families drawn from fixed-size strikes
    QMap<QString, std::vector<surface::FontReport>> reports;
    int pixelsPerInch = 96;

    sign::FontSource Source() const;
};

// A report whose height without leading is that many points at 96 pixels per inch.
surface::FontReport PointsAt96(int points);

// Families "Dina" (8, 10, 12), "Terminal" (scalable: the standard sizes), "Sheldon" (7, 13)
// and "Sheldon Narrow" (9), in lower case to show that the match ignores letter case.
FakeFonts SomeFonts();

// The window, shown and active, so that focus and mouse events reach its controls.
std::unique_ptr<TMainForm> ShowForm(const FakeFonts& fonts = SomeFonts());

// A window whose messages can be replaced by frames no font draws: grey or coloured pixels,
// patterns, or an exact number of frames.
class TestForm : public TMainForm {
public:
    using TMainForm::TMainForm;
    std::function<void(gif::TGIFImage&, int)> addMessage;
    QList<int> rendered;  // message indices in the order the builds asked for them

    void AddMessage(gif::TGIFImage& image, int index) override;
};

// A TestForm with SomeFonts(), shown and active.
std::unique_ptr<TestForm> ShowTestForm();

// Runs `answer` on the next modal box or dialog as soon as it is shown, while the returned
// watcher lives.
[[nodiscard]] std::unique_ptr<QTimer> OnNextModal(std::function<void(QWidget*)> answer);

template <class Widget>
Widget* Find(QWidget& form, const char* name)
{
    auto* widget = form.findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Counts the builds: each one is a click of the hidden RefreshButton.
class BuildCounter {
public:
    explicit BuildCounter(TMainForm& form);
    int Count() const { return int(spy_.count()); }

private:
    QSignalSpy spy_;
};

// Types into whatever widget the keyboard reaches now: an open drop-down list, else the
// focused control.
void Type(const QString& text);
void Press(Qt::Key key);

// Clicks a widget in its middle, or an item of a list.
void Click(QWidget* widget);
void ClickLine(TMainForm& form, int line);

// Opens the preview's context menu with a right click and picks an item with the mouse at each
// level: {"Sign colour", "Amber"}.
void ChoosePreviewItem(TMainForm& form, const QStringList& captions);

QStringList Lines(TMainForm& form);
QStringList Items(const QWidget* comboBox);

} // namespace app::testing
