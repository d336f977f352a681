#pragma once
#include "preview/GIFPainter.h"
#include "preview/LedPicture.h"
#include "preview/SignLook.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QAction;
class QActionGroup;
class QMenu;
namespace gif { class TGIFImage; }

namespace app {

// The preview control: holds the preview picture and shows it stretched proportionally from its
// top-left corner, each LED pixel a sharp square. An animated picture plays from its first paint;
// the control repaints whenever the picture signals a change. An animation whose player cannot
// start is shown still, and the standard error box says why once the paint is over, once until
// ReportNextStartError: each rebuild brings a new picture whose player fails alike. Its context
// menu (right click, or the menu key or Shift+F10 while it has the focus) changes how the sign is
// shown: "Show as LEDs", "Even LED size" and "Sign colour", which Save writes too. The look lasts
// while the window does. Screen readers find it as a picture whose description names the frame
// shown, asked for when they read it: an animation tells them nothing frame by frame.
class PreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewImage(QWidget* parent = nullptr);
    ~PreviewImage() override;

    gif::TGIFImage* Picture() const { return picture_.get(); }
    // Takes the new picture, then destroys the old one, which stops its playback first.
    void SetPicture(std::unique_ptr<gif::TGIFImage> picture);
    // The rectangle the picture covers, at (0, 0): with the default look the largest that fits
    // with its aspect ratio; otherwise what the look draws, rounded out to whole logical pixels.
    QRect PictureRect() const;
    const preview::SignLook& Look() const { return look_; }
    // The frame the player is about to show, 0-based; a new picture starts at its first.
    void SetShownFrame(int frame) { shownFrame_ = frame; }
    // What the control shows, for screen readers: "frame 47 of 363", or "no picture".
    QString FrameDescription() const;
    // Shows the sign in `look`, its menu items checked to match; raises no LookChange.
    void SetLook(const preview::SignLook& look);
    // How the players of later pictures start their threads; tests make it fail.
    void SetThreadStart(preview::ThreadStart start) { threadStart_ = std::move(start); }
    // The next player that cannot start is reported again; the window calls it when Animate changes.
    void ReportNextStartError() { startErrorReported_ = false; }

    // The context menu and its items, owned by the control, each named as here.
    QMenu* PreviewMenu;
    QAction* ShowAsLedsItem;
    QAction* EvenLedSizeItem;
    QMenu* SignColorMenu;
    QAction* CustomColorItem;  // asks for any colour with the colour dialog

signals:
    // The user changed the look with the menu.
    void LookChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateMenu();
    void AddColor(QActionGroup& group, const QString& name, const QString& caption, QColor color);
    void CustomColorItemClick();
    // The current frame at one pixel per LED, drawn into a buffer kept for the sign's size.
    const QImage& SignPicture();
    QSize DeviceSize() const;
    void PopUpMenu(QPoint globalPosition);

    std::unique_ptr<gif::TGIFImage> picture_;
    preview::ThreadStart threadStart_ = preview::StartThread;
    preview::SignLook look_;
    QAction* colorItem_ = nullptr;  // the "Sign colour" item in effect
    int shownFrame_ = 0;
    QRect shown_;  // what the last paint covered; empty before the picture's first paint
    bool startErrorReported_ = false;  // a player's start error was shown since ReportNextStartError
    QImage sign_;
    preview::LedPicture leds_;
};

} // namespace app
