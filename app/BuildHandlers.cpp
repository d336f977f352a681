// The build, the frame counter and Save: the handlers that turn the messages into the preview
// picture and the preview picture into a file.
#include "app/CheckBox.h"
#include "app/ListBox.h"
#include "app/MainForm.h"
#include "app/Names.h"
#include "app/PreviewImage.h"
#include "app/SignBuild.h"
#include "app/SpinEdit.h"
#include "app/StatusBar.h"

#include "gif/GIFImage.h"
#include "preview/GIFPainter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <memory>

namespace app {
namespace {

// The hourglass for the whole screen while the sign builds; back to normal also on an error.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

SignSettings TMainForm::Settings() const
{
    SignSettings settings;
    for (int i = 0; i < ListBox->Count(); ++i)
        settings.messages.append(ListBox->Line(i));
    settings.selected = ListBox->ItemIndex();
    settings.allMessages = AllMessagesCheckBox->isChecked();
    settings.widthPanels = WidthEdit->Value();
    settings.heightPanels = HeightEdit->Value();
    settings.render = MessageSettings();
    return settings;
}

void TMainForm::RefreshButtonClick()
{
    if (ListBox->ItemIndex() < 0)
        return;
    UpdateListBox();

    // The built image lives for this build only: released at the end, also when a step fails.
    std::unique_ptr<TGIFImage> image;
    {
        BusyCursor busy;
        image = BuildSign(Settings(), [this](TGIFImage& image, int index) { AddMessage(image, index); });
    }
    if (const int depth = image->PixelDepth(); depth > 1)
        QMessageBox::warning(this, QApplication::applicationName(), QStringLiteral("BitsPerPixel = %1").arg(depth));

    auto picture = std::make_unique<TGIFImage>();
    picture->CopyFrom(image.get());
    picture->OnFramePaint = [this](TGIFPainter& sender) { OnGifPaint(sender); };
    Image->SetPicture(std::move(picture));
}

void TMainForm::OnGifPaint(TGIFPainter& sender)
{
    const TGIFImage* picture = Image->Picture();
    StatusBar->SetText(
        QStringLiteral("%1 of %2").arg(sender.ActiveFrame()).arg(picture ? picture->FrameCount() : 0));
}

void TMainForm::SaveButtonClick()
{
    if (!Image->Picture())
        return;
    // The file always holds the animation: build it for the save, and the still frame again after.
    const bool wasAnimated = AnimateCheckBox->isChecked();
    if (!wasAnimated)
        AnimateCheckBox->setChecked(true);
    try {
        if (SaveDialog->exec() == QDialog::Accepted && !SaveDialog->selectedFiles().isEmpty()) {
            const QString path = SaveDialog->selectedFiles().constFirst();
            SaveSign(*Image->Picture(), path);
            setWindowTitle(TitlePrefix + path);
        }
    } catch (...) {
        if (!wasAnimated)
            AnimateCheckBox->setChecked(false);
        throw;
    }
    if (!wasAnimated)
        AnimateCheckBox->setChecked(false);
}

} // namespace app
