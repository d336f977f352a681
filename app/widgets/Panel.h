#pragma once
#include <QFrame>

namespace app {

// A raised panel with a centred caption, which shows only where its client leaves the panel
// uncovered. The client fills the panel inside its 1-pixel bevel, which turns the highlight
// colour while the client has the keyboard focus: the client's own pixels stay the picture's.
class Panel : public QFrame {
    Q_OBJECT
public:
    Panel(const QString& caption, QWidget* parent);

    QString Caption() const { return caption_; }
    void SetClient(QWidget* client);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString caption_;
    QWidget* client_ = nullptr;
};

} // namespace app
