#pragma once
#include <QFileDialog>

class QCheckBox;

namespace app {

// The file dialog of Save. It accepts only a name that can be created where it points: the
// folder must exist and the name must fit the filesystem's limit. Otherwise it says why in a
// message box and stays open, so the user can correct the name. Choosing a file type makes its
// extension the one a name without any gets. Below the file types it offers to store a GIF's
// later frames as only what changed ("OptimizeCheckBox", off at first).
class SaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit SaveFileDialog(QWidget* parent);

    // Why path cannot be chosen, or an empty text when it can.
    static QString Refusal(const QString& path);

    // Whether a GIF is to hold only the changes of its later frames.
    bool Optimize() const;

public slots:
    void accept() override;

private:
    QCheckBox* optimize_;
};

} // namespace app
