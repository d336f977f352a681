#pragma once
#include "sign/BuildMemory.h"
#include "sign/FontSource.h"
#include "gif/PixelStore.h"
#include "render/Renderer.h"

#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QFileDialog;
namespace gif { class TGIFImage; }
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sign {
struct SignSettings;
}

namespace app {

class CheckBox;
class ComboBox;
class ListBox;
class Panel;
class PreviewImage;
class SaveFileDialog;
class SizeComboBox;
class SpinEdit;
class StatusBar;

// The main window: the message list, the controls that edit the selected message and the
// sign's settings, and the preview strip. The controls are the program's only settings store.
// Every handler that ends in a build clicks the hidden RefreshButton.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(sign::FontSource fonts, QWidget* parent = nullptr);

    // Gives the window the reference client size, centred in `available` (a screen's area
    // free of panels), or as much of it as fits there, frame included.
    void FitToScreen(const QRect& available);

    // Position in FontComboBox's items of the font a name read from a line stands for.
    int FindFont(const QString& name) const;
    // Appends the frames of message line index (0-based) to image, as the settings controls
    // ask: an animation when AnimateCheckBox is checked, else one still frame. Virtual so a
    // test can hand the build frames no font would draw (grey or coloured pixels).
    virtual void AddMessage(gif::TGIFImage& image, int index);
    // Frames AddMessage would append for line index on a width x height sign, counted without
    // drawing anything.
    int64_t CountFrames(int index, int width, int height);

    // Bytes a build may take, asked before each build; none when unknown. A build estimated
    // beyond it is refused. Tests set a small one.
    std::function<std::optional<uint64_t>()> MemoryBudget = sign::AvailableMemory;

    // The controls, owned by the window. Each carries its own name as its object name.
    Panel* Panel1;
    PreviewImage* Image;
    QLabel* Label1;
    app::ListBox* ListBox;
    QPushButton* InsertButton;
    QPushButton* DeleteButton;
    QPushButton* UpButton;
    QPushButton* DownButton;
    ComboBox* EffectComboBox;
    ComboBox* FontComboBox;
    app::SizeComboBox* SizeComboBox;
    ComboBox* StyleComboBox;
    QPushButton* RefreshButton;
    QLineEdit* Edit;
    QPushButton* SaveButton;
    QPushButton* OpenButton;
    QGroupBox* GroupBox1;
    CheckBox* AnimateCheckBox;
    CheckBox* AllMessagesCheckBox;
    CheckBox* Shift8CheckBox;
    CheckBox* VerticalCheckBox;
    QLabel* Label3;
    SpinEdit* WidthEdit;
    QLabel* Label4;
    SpinEdit* HeightEdit;
    QLabel* Label2;
    SpinEdit* DelayEdit;
    QLabel* Label5;
    app::StatusBar* StatusBar;
    SaveFileDialog* SaveDialog;

public slots:
    void FormCreate();
    void FormClose();
    void RefreshButtonClick();
    void UpdateListBox();
    void ListBoxClick();
    void InsertButtonClick();
    void DeleteButtonClick();
    void UpButtonClick();
    void DownButtonClick();
    void GetFontSizes(const QString& fontName, app::SizeComboBox& target);
    void FontComboBoxChange();
    void SizeComboBoxExit();
    void SizeComboBoxKeyPress(QChar key);
    void SizeComboBoxSelect();
    void EditChange();
    void AnimateCheckBoxClick();
    void OpenButtonClick();
    void SaveButtonClick();
    // The player's call before each frame: the status bar shows "<frame> of <frames>".
    void OnGifPaint(int frame);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The reference layout's client size and the parts that give way on a smaller screen,
    // in pixels.
    static constexpr int ClientWidth = 770, ClientHeight = 482;
    static constexpr int PreviewHeight = 130, MinPreviewHeight = 34;
    static constexpr int ListHeight = 116, MinListHeight = 80;  // five lines
    static constexpr int ListWidth = 648, MinListWidth = 320;
    static constexpr int BelowListTop = 290;     // controls from here down move with the list's end
    static constexpr int RightColumnLeft = 670;  // the buttons right of the list and the field
    // The settings box keeps its controls: it moves left into the margin, then loses the empty
    // strip right of its last control.
    static constexpr int GroupBoxSpareLeft = 15, GroupBoxSpareRight = 15;

    // Keeps the reference layout when the window is at least its size; smaller, the preview
    // and the list give way.
    void ArrangeControls();
    void CreateClientArea();
    void CreatePreview();
    void CreateMessageList();
    void CreateMessageControls();
    void CreateSettings();
    void CreateStatusBar();
    void CreateSaveDialog();
    void SetTabOrder();
    void ConnectEvents();
    void RemoveMissingFonts();
    void ShowMissingCharacters();
    // The build's settings and each message's rendering settings, as the controls hold them.
    sign::SignSettings Settings() const;
    render::RenderSettings MessageSettings() const;
    // Line index (0-based) as the renderer takes it, and prepared: from the build running now,
    // else read from the list again.
    render::Message ReadMessage(int index) const;
    render::PreparedMessage Prepared(int index) const;
    int64_t CountBuildFrames(const std::vector<int>& lines, int width, int height);
    void Build(const sign::SignSettings& settings);

    sign::FontSource fonts_;
    QWidget* client_;     // the window's area above the status bar
    int CurrentSize = 6;  // points, above 0
    QStringList SizeList;
    std::vector<char32_t> missingCharacters_;  // drawn as boxes by the build running now
    std::map<int, render::PreparedMessage> prepared_;  // the build running now's messages, by line
    // The frame pixel blocks every build takes and every picture gives back.
    std::shared_ptr<gif::PixelStore> framePixels_ = std::make_shared<gif::PixelStore>();
    // A large built image is freed on another thread once the preview has its copy.
    std::future<void> builtDisposal_;
    std::vector<std::pair<QWidget*, QRect>> reference_;  // client_'s controls at the reference layout
};

} // namespace app
