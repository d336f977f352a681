// The build, the frame counter and Save: the handlers that turn the messages into the preview
// picture and the preview picture into a file.
#include "sign/BuildMemory.h"
#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/ListBox.h"
#include "app/MainForm.h"
#include "app/Stored.h"
#include "sign/list/MessageListFile.h"
#include "sign/Names.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SaveFileDialog.h"
#include "sign/MissingCharacters.h"
#include "sign/SignBuild.h"
#include "sign/SignOutput.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/StatusBar.h"
#include "sign/device/StatsWorker.h"

#include "gif/GIFImage.h"
#include "preview/GIFPainter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QFileInfo>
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
        bar_.SetText(QStringLiteral("%1 %L2%").arg(text).arg(percent));
        bar_.repaint();
    }

    gif::TGIFImage& picture_;
    StatusBar& bar_;
    const QString before_;
    int shown_ = -1;
    QElapsedTimer sinceShown_;
};

// The stats measuring of the last build waits while the next is made: this build's image most
// likely stops it, and until then the processor is the build's. A build that gives no image lets
// it go on.
class StatsPause {
public:
    explicit StatsPause(sign::StatsWorker& worker) : worker_(worker) { worker_.Pause(); }
    ~StatsPause() { worker_.Resume(); }
    StatsPause(const StatsPause&) = delete;
    StatsPause& operator=(const StatsPause&) = delete;

private:
    sign::StatsWorker& worker_;
};

// What stays when a build is refused or runs out of memory.
const char* const PreviewKept = QT_TRANSLATE_NOOP("app::TMainForm", "The previous preview is kept");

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
    if (ListBox->ItemIndex() < 0 || showing_)
        return;
    const StatsPause pause(*statsWorker_);
    UpdateListBox();
    NoteChange();
    missingCharacters_.clear();

    const sign::SignSettings settings = Settings();
    const std::vector<int> lines = sign::MessagesToBuild(settings);
    // The limits a list file and the command line are held to, before anything is drawn.
    for (const int line : lines)
        sign::CheckMessage(sign::MessageOfLine(LineFields(line), FontComboBox->Items()),
                           tr("Message %1").arg(line + 1));
    // Each message of the build is prepared once, for the frame count, the drawing and the
    // missing characters, and forgotten when the build is over.
    struct ForgetPrepared {
        std::map<int, render::PreparedMessage>& prepared;
        ~ForgetPrepared() { prepared.clear(); }
    } forget{prepared_};
    for (const int line : sign::MessagesToBuild(settings))
        prepared_[line] = render::PrepareMessage(settings.messages.at(size_t(line)));
    const sign::BuildSize size = sign::MeasureBuild(
        settings, [this](int index, int width, int height) { return CountFrames(index, width, height); });
    sign::CheckBuildMemory(size, MemoryBudget ? MemoryBudget() : std::nullopt, tr(PreviewKept));
    try {
        Build(settings);
    } catch (const std::bad_alloc&) {
        throw sign::OutOfMemory(size, tr(PreviewKept));
    }
}

// Everything that takes memory in proportion to the frames: the built image lives only here,
// so it is gone by the time an error leaves.
void TMainForm::Build(const sign::SignSettings& settings)
{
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

    // Encoding and freeing thousands of frames is work the preview need not wait for. The built
    // image has never been shown: no player and no callback of the window's looks at it any
    // more, and the pixels it shares with the copy are counted atomically. Until its stats
    // arrive, those shown are the last build's, greyed.
    ++buildGeneration_;
    StatsLabel->setEnabled(false);
    statsWorker_->Measure(buildGeneration_, std::move(image), Image->Look().color);
}

// The build goes on with boxes for characters no font has; the status bar names a few of them
// until a hint or the frame counter takes its place.
void TMainForm::ShowMissingCharacters()
{
    if (missingCharacters_.empty()) {
        if (StatusBar->Text().startsWith(sign::MissingCharactersPrefix()))
            StatusBar->SetText({});
        return;
    }
    StatusBar->SetText(sign::MissingCharactersText(missingCharacters_));
}

void TMainForm::OnGifPaint(int frame)
{
    const gif::TGIFImage* picture = Image->Picture();
    Image->SetShownFrame(frame);
    StatusBar->SetText(tr("%1 of %2").arg(frame).arg(picture ? picture->FrameCount() : 0));
}

void TMainForm::SaveButtonClick()
{
    if (!Image->Picture())
        return;
    // The file always holds the animation: build it for the save, and the still frame again after.
    WithAnimation([this] {
        if (!SaveDialog)
            CreateSaveDialog();
        const QString folderKey = QStringLiteral("folders/saveGif");
        if (const QString folder = Stored().value(folderKey).toString(); !folder.isEmpty())
            SaveDialog->setDirectory(folder);
        if (SaveDialog->exec() == QDialog::Accepted && !SaveDialog->selectedFiles().isEmpty()) {
            const QString path = SaveDialog->selectedFiles().constFirst();
            Stored().setValue(folderKey, QFileInfo(path).absolutePath());
            gif::TGIFImage& picture = *Image->Picture();
            SaveProgress progress(picture, *StatusBar);
            sign::OutputOptions options = sign::OutputOptionsFor(path, Settings(), Image->Look().color);
            options.optimize = SaveDialog->Optimize();
            try {
                sign::SaveSign(picture, path, options);
            } catch (const std::bad_alloc&) {
                const sign::BuildSize size{sign::MessagesToBuild(Settings()), picture.ScreenWidth(),
                                           picture.ScreenHeight(), true, picture.FrameCount()};
                throw sign::OutOfMemory(size, tr("Nothing is saved"));
            }
            // An open list names the window; else the GIF does.
            if (ListPath().isEmpty())
                setWindowTitle(sign::TitlePrefix + path);
            savedPath_ = path;
        }
    });
}

void TMainForm::WithAnimation(const std::function<void()>& work)
{
    const bool wasAnimated = AnimateCheckBox->isChecked();
    if (!wasAnimated)
        AnimateCheckBox->setChecked(true);
    try {
        work();
    } catch (...) {
        if (!wasAnimated)
            AnimateCheckBox->setChecked(false);
        throw;
    }
    if (!wasAnimated)
        AnimateCheckBox->setChecked(false);
}

} // namespace app
