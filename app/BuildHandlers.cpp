// The build, the frame counter and Save: the handlers that turn the messages into the preview
// picture and the preview picture into a file.
#include "app/AtomicFileStream.h"
#include "app/CheckBox.h"
#include "app/ListBox.h"
#include "app/MainForm.h"
#include "app/Names.h"
#include "app/PreviewImage.h"
#include "app/SpinEdit.h"
#include "app/StatusBar.h"

#include "gif/GIFImage.h"
#include "preview/GIFPainter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <algorithm>
#include <memory>

namespace app {
namespace {

// Panels of the sign along one edge. While the user types, the field may hold a count outside
// its range (it is corrected when the field loses the focus); the image is never sized from one.
int PanelPixels(const SpinEdit& edit)
{
    return std::clamp(edit.Value(), edit.MinValue(), edit.MaxValue()) * 8;
}

// The hourglass for the whole screen while messages render; back to normal also on an error.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void TMainForm::RefreshButtonClick()
{
    if (ListBox->ItemIndex() < 0)
        return;
    UpdateListBox();
    missingCharacters_.clear();

    // Lives for this build only: released at the end, also when a step fails.
    auto image = std::make_unique<TGIFImage>();
    image->SetScreenWidth(PanelPixels(*WidthEdit));
    image->SetScreenHeight(PanelPixels(*HeightEdit));
    {
        BusyCursor busy;
        if (AnimateCheckBox->isChecked() && AllMessagesCheckBox->isChecked())
            for (int i = 0; i < ListBox->count(); ++i)
                AddMessage(*image, i);
        else
            AddMessage(*image, ListBox->ItemIndex());
    }
    image->UnifyColorMaps();
    if (const int depth = image->PixelDepth(); depth > 1)
        QMessageBox::warning(this, QApplication::applicationName(), QStringLiteral("BitsPerPixel = %1").arg(depth));

    auto picture = std::make_unique<TGIFImage>();
    picture->CopyFrom(image.get());
    picture->OnFramePaint = [this](TGIFPainter& sender) { OnGifPaint(sender); };
    Image->SetPicture(std::move(picture));
    ShowMissingCharacters();
}

// The build goes on with boxes for characters no font has; the status bar names a few of them
// until a hint or the frame counter takes its place.
void TMainForm::ShowMissingCharacters()
{
    const QString prefix = QStringLiteral("Not in any installed font: ");
    if (missingCharacters_.empty()) {
        if (StatusBar->Text().startsWith(prefix))
            StatusBar->SetText({});
        return;
    }
    constexpr size_t Named = 3;
    QStringList names;
    for (size_t i = 0; i < std::min(Named, missingCharacters_.size()); ++i)
        names << QStringLiteral("U+%1").arg(uint(missingCharacters_[i]), 4, 16, QLatin1Char('0')).toUpper();
    if (missingCharacters_.size() > Named)
        names << QStringLiteral("%1 more").arg(missingCharacters_.size() - Named);
    StatusBar->SetText(prefix + names.join(QStringLiteral(", ")));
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
            TAtomicFileStream file(path);
            Image->Picture()->SaveToStream(file);
            file.Commit();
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
