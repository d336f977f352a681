#pragma once
#include <QFileDialog>

namespace app {

// The file dialog of Save. It accepts only a name that can be created where it points: the
// folder must exist and the name must fit the filesystem's limit. Otherwise it says why in a
// message box and stays open, so the user can correct the name.
class SaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit SaveFileDialog(QWidget* parent);

    // Why path cannot be chosen, or an empty text when it can.
    static QString Refusal(const QString& path);

public slots:
    void accept() override;
};

} // namespace app
