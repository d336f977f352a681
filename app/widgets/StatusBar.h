#pragma once
#include <QStatusBar>

namespace app {

// A status bar with one text field across the whole bar. It also shows the hints (status
// tips) of the controls: when the mouse moves onto a control whose hint differs from the one
// shown last, that hint replaces the text; a control without a hint shows its parent's, and
// the window itself has none. Whatever was written last stays.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent);

    QString Text() const { return currentMessage(); }
    void SetText(const QString& text) { showMessage(text); }
    // Starts following the mouse over root and every widget inside it.
    void WatchHints(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString HintOf(const QWidget* widget) const;
    void ShowHint(const QString& hint);

    QWidget* root_ = nullptr;
    QString hint_;  // the hint shown last
};

} // namespace app
