/*
 * Shows a GIF picture, either plain and scaled to fit or redrawn through the LED renderer, and
 * lets the user choose the look from a context menu. The menu's actions write look_ and ask for a
 * repaint; paintEvent then picks the drawing path from look_ and records the covered area in
 * shown_. The picture's OnChange uses that area to repaint no more than needed. LookChange reports
 * the user's choices, while SetLook applies a look without raising it.
 */
#include "app/widgets/PreviewImage.h"
#include "sign/Names.h"

#include "app/widgets/ErrorBox.h"

#include "gif/GIFImage.h"
#include "preview/GIFImageDraw.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QColorDialog>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace app {
namespace {

// Drops the alpha channel, as the sign's colour has none.
surface::Color ColorOf(QColor color)
{
    return {uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue())};
}

// The preview to a screen reader: a picture, described by the frame it shows at the moment
// it is asked.
class PreviewAccessible : public QAccessibleWidget {
public:
    explicit PreviewAccessible(PreviewImage* preview) : QAccessibleWidget(preview, QAccessible::Graphic) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description)
            return static_cast<const PreviewImage*>(widget())->FrameDescription();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* CreatePreviewAccessible(const QString& className, QObject* object)
{
    // The cast relies on this name match; for other classes null leaves the choice to Qt's other
    // factories.
    if (className == QLatin1String(PreviewImage::staticMetaObject.className()))
        return new PreviewAccessible(static_cast<PreviewImage*>(object));
    return nullptr;
}

} // namespace

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent)
{
    // Tab reaches it too (last in the window's chain), so that the keyboard opens its menu.
    setFocusPolicy(Qt::StrongFocus);
    // Factories are registered for the whole process, so a second preview must not add this one
    // again.
    static std::once_flag accessibleInstalled;
    std::call_once(accessibleInstalled, [] { QAccessible::installFactory(CreatePreviewAccessible); });
    CreateMenu();
}

// Defaulted here, where the picture's type is complete, as deleting picture_ requires.
PreviewImage::~PreviewImage() = default;

void PreviewImage::CreateMenu()
{
    PreviewMenu = new QMenu(this);
    PreviewMenu->setObjectName(QStringLiteral("PreviewMenu"));
    ShowAsLedsItem = PreviewMenu->addAction(tr("Show as LEDs"));
    ShowAsLedsItem->setObjectName(QStringLiteral("ShowAsLedsItem"));
    ShowAsLedsItem->setCheckable(true);
    // toggled also follows setChecked, so this keeps look_ in step whoever changes the item.
    // triggered follows the user's choice and comes after toggled, so receivers of LookChange find
    // look_ already updated.
    connect(ShowAsLedsItem, &QAction::toggled, this, [this](bool on) {
        look_.leds = on;
        update();
    });
    connect(ShowAsLedsItem, &QAction::triggered, this, &PreviewImage::LookChange);
    EvenLedSizeItem = PreviewMenu->addAction(tr("Even LED size"));
    EvenLedSizeItem->setObjectName(QStringLiteral("EvenLedSizeItem"));
    EvenLedSizeItem->setCheckable(true);
    connect(EvenLedSizeItem, &QAction::toggled, this, [this](bool on) {
        look_.evenLedSize = on;
        update();
    });
    connect(EvenLedSizeItem, &QAction::triggered, this, &PreviewImage::LookChange);

    SignColorMenu = PreviewMenu->addMenu(tr("Sign colour"));
    SignColorMenu->setObjectName(QStringLiteral("SignColorMenu"));
    // The group is exclusive by default: checking one colour unchecks the others.
    auto* colors = new QActionGroup(SignColorMenu);
    for (const sign::SignColorName& colour : sign::SignColors)
        AddColor(*colors, QLatin1String(colour.name) + QLatin1String("Item"),
                 QCoreApplication::translate("SignColorNames", colour.name),
                 QColor(colour.color.r, colour.color.g, colour.color.b));
    CustomColorItem = SignColorMenu->addAction(tr("Custom…"));
    CustomColorItem->setObjectName(QStringLiteral("CustomColorItem"));
    CustomColorItem->setCheckable(true);
    colors->addAction(CustomColorItem);
    connect(CustomColorItem, &QAction::triggered, this, &PreviewImage::CustomColorItemClick);
    // The named colours were added before the custom one, so the first of them starts checked.
    // Checking it raises no triggered, so look_ is not touched.
    colorItem_ = colors->actions().constFirst();
    colorItem_->setChecked(true);
}

void PreviewImage::AddColor(QActionGroup& group, const QString& name, const QString& caption, QColor color)
{
    QAction* item = SignColorMenu->addAction(caption);
    item->setObjectName(name);
    item->setCheckable(true);
    item->setData(color);
    group.addAction(item);
    connect(item, &QAction::triggered, this, [this, item, color] {
        colorItem_ = item;
        look_.color = ColorOf(color);
        update();
        emit LookChange();
    });
}

// The group has already moved the check mark to the custom item when this runs. Choosing that item
// again while it is checked still triggers it, so the dialog can be reopened to change the colour.
void PreviewImage::CustomColorItemClick()
{
    const surface::Color current = look_.color;
    const QColor chosen = QColorDialog::getColor(QColor(current.r, current.g, current.b), this, tr("Sign colour"));
    if (!chosen.isValid()) {
        // Cancelled: the check mark goes back to the colour in use, which colorItem_ still names.
        colorItem_->setChecked(true);
        return;
    }
    colorItem_ = CustomColorItem;
    look_.color = ColorOf(chosen);
    update();
    emit LookChange();
}

void PreviewImage::SetLook(const preview::SignLook& look)
{
    ShowAsLedsItem->setChecked(look.leds);
    EvenLedSizeItem->setChecked(look.evenLedSize);
    // Custom is assumed until a named colour matches, so a colour outside the list checks the
    // custom item without opening the dialog.
    colorItem_ = CustomColorItem;
    for (QAction* item : SignColorMenu->actions())
        if (item != CustomColorItem && item->isCheckable() && ColorOf(item->data().value<QColor>()) == look.color)
            colorItem_ = item;
    colorItem_->setChecked(true);
    // Assigned after the items, whose toggled handlers also write to look_, so the given look has
    // the last word.
    look_ = look;
    update();
}

// Takes ownership of the picture; null leaves the preview empty. The old picture is destroyed
// last, when picture_ and the fields describing it already belong to the new one.
void PreviewImage::SetPicture(std::unique_ptr<gif::TGIFImage> picture)
{
    std::unique_ptr<gif::TGIFImage> old = std::move(picture_);
    picture_ = std::move(picture);
    // A new frame changes only what the picture covers.
    if (picture_)
        picture_->OnChange = [this] { shown_.isEmpty() ? update() : update(shown_); };
    // An empty area makes the next change repaint the whole widget, as the old picture may have
    // covered more than the new one does.
    shown_ = QRect();
    shownFrame_ = 0;
    old.reset();
    update();
}

QString PreviewImage::FrameDescription() const
{
    if (!picture_ || picture_->FrameCount() == 0)
        return tr("no picture");
    // Frames count from 0 inside and from 1 for the reader: shownFrame_ 0 of 12 frames reads
    // "frame 1 of 12".
    return tr("frame %1 of %2").arg(shownFrame_ + 1).arg(picture_->FrameCount());
}

// The area the picture takes from the top left corner, in the widget's logical pixels; empty
// without a picture or with a zero screen size.
QRect PreviewImage::PictureRect() const
{
    if (!picture_ || picture_->ScreenWidth() <= 0 || picture_->ScreenHeight() <= 0)
        return {};
    const QSize sign(picture_->ScreenWidth(), picture_->ScreenHeight());
    if (look_ == preview::SignLook{}) {
        // The smaller ratio keeps the whole sign visible: a 100x20 sign in a 300x100 widget has
        // ratios 3 and 5, so it is shown at 300x60.
        const double scale = std::min(double(width()) / sign.width(), double(height()) / sign.height());
        return QRect(0, 0, int(sign.width() * scale + 0.5), int(sign.height() * scale + 0.5));
    }
    // Any look but the default is laid out in device pixels and converted back. Rounding up keeps
    // a partly covered edge inside: 301 device pixels at ratio 2 are 150.5, so 151.
    preview::LedLayout layout;
    preview::LayOut(sign, DeviceSize(), look_.evenLedSize, layout);
    const double ratio = devicePixelRatioF();
    return QRect(0, 0, int(std::ceil(layout.Size().width() / ratio)), int(std::ceil(layout.Size().height() / ratio)));
}

QSize PreviewImage::DeviceSize() const
{
    const double ratio = devicePixelRatioF();
    // Cuts the fraction, so the drawing cannot exceed the widget: 101 pixels at ratio 1.5 are
    // 151.5, so 151.
    return QSize(int(width() * ratio), int(height() * ratio));
}

// Draws the current picture at its own size, one image pixel for each sign pixel, as input for the
// LED renderer. picture_ must be set and have a positive size, which paintEvent checks first. The
// image is reused between paints, so the returned reference holds the latest drawing only until
// the next call.
const QImage& PreviewImage::SignPicture()
{
    const QSize size(picture_->ScreenWidth(), picture_->ScreenHeight());
    if (sign_.size() != size)
        sign_ = QImage(size, QImage::Format_RGB32);
    // Black, as a player's first picture starts, for whatever the frames leave uncovered.
    sign_.fill(Qt::black);
    QPainter painter(&sign_);
    preview::Draw(*picture_, painter, sign_.rect(), preview::SystemPlayerClock(), threadStart_);
    return sign_;
}

void PreviewImage::paintEvent(QPaintEvent*)
{
    if (!picture_ || picture_->ScreenWidth() <= 0 || picture_->ScreenHeight() <= 0)
        return;
    QPainter painter(this);
    try {
        if (look_ == preview::SignLook{}) {
            // Stored before drawing, so that a change reported from then on repaints just this
            // area.
            shown_ = PictureRect();
            if (!shown_.isEmpty())
                preview::Draw(*picture_, painter, shown_, preview::SystemPlayerClock(), threadStart_);
            return;
        }
        const QImage& shown = leds_.Render(SignPicture(), look_, DeviceSize(), devicePixelRatioF());
        const QSizeF size = shown.deviceIndependentSize();
        // The size can be fractional on scaled displays; rounding up makes later partial updates
        // include the last row and column.
        shown_ = QRect(0, 0, int(std::ceil(size.width())), int(std::ceil(size.height())));
        if (!shown.isNull())
            painter.drawImage(QPoint(0, 0), shown);
    } catch (const preview::PlayerStartError& error) {
        // Each repaint may fail in the same way, so only the first failure queues a box.
        if (startErrorReported_)
            return;
        startErrorReported_ = true;
        // A modal box may not open inside a paint.
        QTimer::singleShot(0, this, [message = QString::fromUtf8(error.what())] { ShowErrorBox(message); });
    }
}

void PreviewImage::contextMenuEvent(QContextMenuEvent* event)
{
    PopUpMenu(event->globalPos());
}

// Some window systems turn the menu key into a context menu event, others leave it a key; the
// menu opens once either way. Shift+F10 is the menu key of keyboards without one.
void PreviewImage::keyPressEvent(QKeyEvent* event)
{
    // Shift must be the only modifier, so Ctrl+Shift+F10 goes on to the base class like other
    // keys.
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() != Qt::Key_Menu && !shiftF10) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QRect picture = PictureRect();
    // A key has no position, so the menu opens at the centre of the picture, or of the widget when
    // there is no picture.
    PopUpMenu(mapToGlobal((picture.isEmpty() ? rect() : picture).center()));
}

void PreviewImage::PopUpMenu(QPoint globalPosition)
{
    // popup() returns at once, so a second event from the same key press finds the menu visible
    // and leaves it where it is.
    if (!PreviewMenu->isVisible())
        PreviewMenu->popup(globalPosition);
}

} // namespace app
