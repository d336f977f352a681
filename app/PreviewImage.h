#pragma once
#include "preview/GIFPainter.h"

#include <QWidget>

#include <memory>

class TGIFImage;

namespace app {

// The preview control: holds the preview picture and shows it stretched proportionally from its
// top-left corner, each LED pixel a sharp square. An animated picture plays from its first paint;
// the control repaints whenever the picture signals a change. An animation whose player cannot
// start is shown still, and the standard error box says why once the paint is over.
class PreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewImage(QWidget* parent = nullptr);
    ~PreviewImage() override;

    TGIFImage* Picture() const { return picture_.get(); }
    // Takes the new picture, then destroys the old one, which stops its playback first.
    void SetPicture(std::unique_ptr<TGIFImage> picture);
    // The rectangle the picture covers: the largest that fits with its aspect ratio, at (0, 0).
    QRect PictureRect() const;
    // How the players of later pictures start their threads; tests make it fail.
    void SetThreadStart(TThreadStart start) { threadStart_ = std::move(start); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TGIFImage> picture_;
    TThreadStart threadStart_ = StartThread;
};

} // namespace app
