// The build, the frame counter and Save: the handlers that turn the messages into the preview
// picture and the preview picture into a file.
#include "sign/BuildMemory.h"
#include "app/widgets/CheckBox.h"
#include "app/widgets/ListBox.h"
#include "app/MainForm.h"
#include "sign/Names.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SaveFileDialog.h"
#include "sign/SignBuild.h"
#include "sign/SignOutput.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/StatusBar.h"

#include "gif/GIFImage.h"
#include "gif/TwoThreads.h"
#include "preview/GIFPainter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>

#include <map>
#include <memory>
#include <new>
#include <optional>
#include <vector>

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

// The writer's progress in the status bar while a save runs on this thread. No events are
// served until the save returns, so the bar is repainted directly, at most 20 times a second:
// a long save shows that it is moving, a short one costs one repaint. Afterwards the picture has
// no listener, since copies of it would take the listener along, and the bar shows what it
// showed before, also when the save fails.
class SaveProgress {
public:
    SaveProgress(gif::TGIFImage& picture, StatusBar& bar) : picture_(picture), bar_(bar), before_(bar.Text())
    {
        picture_.OnProgress = [this](int percent, const QString& text) { Show(percent, text); };
    }
    ~SaveProgress()
    {
        picture_.OnProgress = nullptr;
        bar_.SetText(before_);
    }
    SaveProgress(const SaveProgress&) = delete;
    SaveProgress& operator=(const SaveProgress&) = delete;

private:
    static constexpr qint64 IntervalMs = 50;

    void Show(int percent, const QString& text)
    {
        // A failing write falls back to 0 just before the text shown before returns.
        if (percent <= shown_ || (sinceShown_.isValid() && sinceShown_.elapsed() < IntervalMs))
            return;
        shown_ = percent;
        sinceShown_.start();
        bar_.SetText(QStringLiteral("%1 %2%").arg(text).arg(percent));
        bar_.repaint();
    }

    gif::TGIFImage& picture_;
    StatusBar& bar_;
    const QString before_;
    int shown_ = -1;
    QElapsedTimer sinceShown_;
};

// What a build makes, for its messages: which lines, how many frames of what size.
struct BuildSize {
    const std::vector<int>& lines;  // 0-based
    int width, height;              // pixels
    bool animated;
    int64_t frames;

    QString Described() const
    {
        const QString what = animated ? QStringLiteral("The animation") : QStringLiteral("The still picture");
        const QString of = lines.size() == 1 ? QStringLiteral("message %1").arg(lines.front() + 1)
                                             : QStringLiteral("all %1 messages").arg(lines.size());
        const QString count = frames == 1 ? QStringLiteral("1 frame") : QStringLiteral("%1 frames").arg(frames);
        return QStringLiteral("%1 of %2 (%3 of %4 x %5 pixels)").arg(what, of, count).arg(width).arg(height);
    }
};

} // namespace

sign::SignSettings TMainForm::Settings() const
{
    sign::SignSettings settings;
    settings.selected = ListBox->ItemIndex();
    settings.allMessages = AllMessagesCheckBox->isChecked();
    settings.widthPanels = WidthEdit->Value();
    settings.heightPanels = HeightEdit->Value();
    settings.render = MessageSettings();
    // Only the lines this build takes are read: a line it leaves alone cannot stop it.
    settings.messages.resize(size_t(ListBox->Count()));
    for (const int line : sign::MessagesToBuild(settings))
        if (line >= 0 && line < ListBox->Count())
            settings.messages[size_t(line)] = ReadMessage(line);
    return settings;
}

void TMainForm::RefreshButtonClick()
{
    if (ListBox->ItemIndex() < 0)
        return;
    UpdateListBox();
    missingCharacters_.clear();

    const sign::SignSettings settings = Settings();
    const std::vector<int> lines = sign::MessagesToBuild(settings);
    // Each message of the build is prepared once, for the frame count, the drawing and the
    // missing characters, and forgotten when the build is over.
    struct ForgetPrepared {
        std::map<int, render::PreparedMessage>& prepared;
        ~ForgetPrepared() { prepared.clear(); }
    } forget{prepared_};
    for (const int line : lines)
        prepared_[line] = render::PrepareMessage(settings.messages.at(size_t(line)));
    const int width = sign::SignWidth(settings);
    const int height = sign::SignHeight(settings);
    const BuildSize size{lines, width, height, settings.render.animate, CountBuildFrames(lines, width, height)};
    if (const std::optional<uint64_t> budget = MemoryBudget ? MemoryBudget() : std::nullopt;
        budget && sign::BuildBytes(size.frames, width, height) > *budget)
        throw sign::BuildMemoryError(QStringLiteral("%1 is not built: it would need %2, and %3 of memory is free. "
                                         "The previous preview is kept; a shorter text, fewer messages or a "
                                         "smaller sign make a smaller build.")
                              .arg(size.Described(), sign::ApproximateSize(sign::BuildBytes(size.frames, width, height)),
                                   sign::ApproximateSize(*budget))
                              .toStdString());
    try {
        Build(settings);
    } catch (const std::bad_alloc&) {
        throw sign::BuildMemoryError(QStringLiteral("%1 ran out of memory: it needs %2. The previous preview is kept; a "
                                         "shorter text, fewer messages or a smaller sign make a smaller build.")
                              .arg(size.Described(), sign::ApproximateSize(sign::BuildBytes(size.frames, width, height)))
                              .toStdString());
    }
}

int64_t TMainForm::CountBuildFrames(const std::vector<int>& lines, int width, int height)
{
    int64_t frames = 0;
    for (const int line : lines)
        frames += CountFrames(line, width, height);
    return frames;
}

// Everything that takes memory in proportion to the frames: the built image lives only here,
// so it is gone by the time an error leaves.
void TMainForm::Build(const sign::SignSettings& settings)
{
    // The image before is freed already, so that two are never waiting to be.
    if (builtDisposal_.valid())
        builtDisposal_.get();
    std::unique_ptr<gif::TGIFImage> image;
    {
        BusyCursor busy;
        image = sign::BuildSign(
            settings, [this](gif::TGIFImage& image, int index) { AddMessage(image, index); }, framePixels_);
    }
    if (const int depth = image->PixelDepth(); depth > 1)
        QMessageBox::warning(this, QApplication::applicationName(), QStringLiteral("BitsPerPixel = %1").arg(depth));

    auto picture = std::make_unique<gif::TGIFImage>();
    picture->CopyFrom(image.get());
    picture->OnFramePaint = [this](const gif::PaintEvent& event) { OnGifPaint(event.frame); };
    Image->SetPicture(std::move(picture));
    ShowMissingCharacters();

    // Freeing thousands of frames is work the window need not wait for. The built image has
    // never been shown: no player and no callback of the window's looks at it any more, and
    // the pixels it shares with the copy are counted atomically.
    if (int64_t(image->FrameCount()) * image->ScreenWidth() * image->ScreenHeight() >= gif::TwoThreadsFromPixels)
        builtDisposal_ = std::async(std::launch::async, [built = std::move(image)]() mutable { built.reset(); });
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

void TMainForm::OnGifPaint(int frame)
{
    const gif::TGIFImage* picture = Image->Picture();
    Image->SetShownFrame(frame);
    StatusBar->SetText(QStringLiteral("%1 of %2").arg(frame).arg(picture ? picture->FrameCount() : 0));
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
        if (!SaveDialog)
            CreateSaveDialog();
        if (SaveDialog->exec() == QDialog::Accepted && !SaveDialog->selectedFiles().isEmpty()) {
            const QString path = SaveDialog->selectedFiles().constFirst();
            SaveProgress progress(*Image->Picture(), *StatusBar);
            sign::OutputOptions options;
            options.format = sign::FormatOfFileName(path);
            options.signColor = Image->Look().color;
            options.optimize = SaveDialog->Optimize();
            options.description = sign::DescribeSign(Settings());
            sign::SaveSign(*Image->Picture(), path, options);
            setWindowTitle(sign::TitlePrefix + path);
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
