#pragma once
#include <QApplication>

namespace app {

// The program's application object. An error that a handler lets escape ends that handler
// and is shown in an error box; the window stays open and keeps its state.
class Application : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace app
