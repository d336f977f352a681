#pragma once
#include "app/FontSource.h"
#include "app/MainForm.h"

#include <QMap>
#include <QSignalSpy>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace app::testing {

// A known set of fonts: the installed families and what the enumeration reports for each.
struct FakeFonts {
    QStringList families;
    QStringList pixelFamilies;  // those of families drawn from fixed-size strikes
    QMap<QString, std::vector<surface::FontReport>> reports;
    int pixelsPerInch = 96;

    FontSource Source() const;
};

// A report whose height without leading is that many points at 96 pixels per inch.
surface::FontReport PointsAt96(int points);

// Families "Dina" (8, 10, 12), "Terminal" (scalable: the standard sizes), "Sheldon" (7, 13)
// and "Sheldon Narrow" (9), in lower case to show that the match ignores letter case.
FakeFonts SomeFonts();

// The window, shown and active, so that focus and mouse events reach its controls.
std::unique_ptr<TMainForm> ShowForm(const FakeFonts& fonts = SomeFonts());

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

QStringList Lines(TMainForm& form);
QStringList Items(const QWidget* comboBox);

} // namespace app::testing
