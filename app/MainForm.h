#pragma once
#include "sign/BuildMemory.h"
#include "sign/FontSource.h"
#include "sign/device/SignProfiles.h"
#include "sign/device/SignStats.h"
#include "sign/list/ListFile.h"
#include "gif/PixelStore.h"
#include "render/MessageLine.h"
#include "render/Renderer.h"

#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QFileDialog;
class QMenu;
class QUndoStack;
namespace gif { class TGIFImage; }
class QGroupBox;
class QLabel;
class QLineEdit;
class QAction;
class QPushButton;
class QTemporaryDir;
class QToolButton;

namespace sign {
struct SignSettings;
class SignSender;
struct SendRequest;
class StatsWorker;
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
    // Waits for the measuring under way, if any.
    ~TMainForm() override;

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

    // ---- List files: the messages and the settings kept in a file, and the undo history ----

    // The messages, the overall settings and the preview's look as the window holds them.
    sign::SignList CurrentList() const;
    // The list file open in the window; empty until one is opened or saved.
    const QString& ListPath() const { return listPath_; }
    // Whether the list differs from what was last opened or saved (at first: the start-up list).
    bool HasUnsavedChanges() const;
    // Reads the list file, then asks about unsaved changes, and shows the list with its settings
    // (an undoable step). A bad file throws sign::InputError before anything changes; a Cancel
    // to the question leaves everything as it was.
    void OpenList(const QString& path);
    // Writes the list to `path` and makes it the open list. Throws sign::FileError.
    void SaveListTo(const QString& path);

    // The answer to "save the changes?"; the window asks with a message box, tests answer it.
    enum class SaveChanges { Save, Discard, Cancel };
    std::function<SaveChanges()> AskSaveChanges;
    // The list file to open or save as; empty when the user cancels. The window asks with a file
    // dialog that starts in that dialog's last folder; tests answer it.
    enum class ListDialog { Open, Save };
    std::function<QString(ListDialog)> AskListFile;

    // Bytes a build may take, asked before each build; none when unknown. A build estimated
    // beyond it is refused. Tests set a small one.
    std::function<std::optional<uint64_t>()> MemoryBudget = sign::MemoryGauge();
    // Shows an error the window reports itself (a failed sending): the standard error box.
    std::function<void(const QString&)> ShowError;
    // Asks for the sign to send to, "wled:HOST[:PORT]" or "awtrix:HOST[:PORT]", offering the
    // text given; none when the user cancels. Asks for the sign's password; none when cancelled.
    std::function<std::optional<QString>(const QString&)> AskSignAddress;
    std::function<std::optional<QString>(const QString&)> AskSignPassword;
    // How long a sign may stay silent on a request before the sending fails.
    int SignTimeoutMs = 10000;

    // What the sign gets from the last build, once measured; none before.
    const std::optional<sign::SignStats>& Stats() const { return stats_; }
    // The profile chosen, nullptr for none.
    const sign::SignProfile* Profile() const;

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
    // Right in the status bar, outside the tab chain: what the sign gets from the last build
    // and the limits it breaks, and the menu of sign profiles and sending.
    QLabel* StatsLabel;
    QToolButton* SignButton;
    QAction* SendToSignAction;
    QAction* SignAddressAction;
    // The list's context menu and the window's commands, each named as here. Their shortcuts
    // work anywhere in the window; Insert and Delete only on the list.
    QMenu* ListMenu;
    QAction* InsertItem;
    QAction* DeleteItem;
    QAction* UndoItem;
    QAction* RedoItem;
    QAction* OpenListItem;
    QMenu* RecentListsMenu;
    QAction* SaveListItem;
    QAction* SaveListAsItem;
    QAction* QuitItem;
    QUndoStack* UndoStack;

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
    void OpenListClick();
    // False when the user cancelled the name.
    bool SaveListClick();
    bool SaveListAsClick();
    // The player's call before each frame: the status bar shows "<frame> of <frames>".
    void OnGifPaint(int frame);
    // Sends the animation to the sign remembered, asking for it the first time.
    void SendToSignClick();
    // Asks for the sign to send to and remembers it.
    bool SignAddressClick();
    // Chooses the profile of that name; an empty name for none.
    void ChooseProfile(const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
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
    void CreateSignControls();
    // The built-in profiles and the user's; the built-in ones alone, after an error box, when
    // the user's file is bad. The menu offers them from its next opening.
    void ReadProfiles();
    void FillProfileMenu();
    // Makes the profile of that name the chosen one, without a step in the undo history.
    void ShowProfile(const QString& name);
    // The button and the limits for the profile chosen, as the profiles read last know it.
    void ShowChosenProfile();
    // Runs work with the animation in the preview, as Save writes it.
    void WithAnimation(const std::function<void()>& work);
    void ShowStats(uint64_t generation, const std::optional<sign::SignStats>& stats, const QString& error);
    void ShowLimits();
    void SendTo(const sign::SendRequest& request);
    void SetTabOrder();
    void ConnectEvents();
    void RemoveMissingFonts();
    void ShowMissingCharacters();
    // The build's settings and each message's rendering settings, as the controls hold them.
    sign::SignSettings Settings() const;
    render::RenderSettings MessageSettings() const;
    // Line index (0-based) as the renderer takes it, and prepared: from the build running now,
    // else read from the list again.
    // The columns of message line index, with the whole font name kept beside it.
    render::MessageFields LineFields(int index) const;
    render::Message ReadMessage(int index) const;
    render::PreparedMessage Prepared(int index) const;
    void Build(const sign::SignSettings& settings);

    void CreateListCommands();
    void UpdateRecentLists();
    void RememberList(const QString& path);
    // Asks about unsaved changes and saves if asked to; false when the user cancelled.
    bool MaySetListAside();
    void ShowListTitle();
    // Shows a list in the controls and selects message `selected`, then builds once.
    void ShowList(const sign::SignList& list, int selected);
    // Undo history: after each change, the step from the state before to the state now.
    friend class ListChange;
    struct ListState {
        sign::SignList list;
        int selected = 0;
    };
    ListState State() const;
    void Restore(const ListState& state);
    void NoteChange();

    sign::FontSource fonts_;
    QWidget* client_;     // the window's area above the status bar
    int CurrentSize = 6;  // points, above 0
    QStringList SizeList;
    std::vector<char32_t> missingCharacters_;  // drawn as boxes by the build running now
    std::map<int, render::PreparedMessage> prepared_;  // the build running now's messages, by line
    // The frame pixel blocks every build takes and every picture gives back.
    std::shared_ptr<gif::PixelStore> framePixels_ = std::make_shared<gif::PixelStore>();
    std::vector<std::pair<QWidget*, QRect>> reference_;  // client_'s controls at the reference layout
    QString savedPath_;  // the file saved last; empty before
    std::optional<sign::SignStats> stats_;
    std::vector<sign::SignProfile> profiles_;  // as the menu offers them
    QString profileName_;                      // empty for none; may be one not among profiles_
    std::optional<QString> signPassword_;      // in memory only, asked for once a session
    std::unique_ptr<QTemporaryDir> sendFolder_;  // the file sent from, until the window ends
    std::unique_ptr<sign::SignSender> sender_;
    uint64_t buildGeneration_ = 0;  // the picture shown; stats of an older one are stale
    // Measures each built image and frees it on a thread of its own once the preview has its
    // copy. Last, so that it stops before anything its results reach is gone.
    std::unique_ptr<sign::StatsWorker> statsWorker_;
    QString listPath_;
    QByteArray savedList_;    // FormatList of the list last opened or saved
    ListState noted_;         // the state the undo history last saw
    bool noting_ = false;     // the history follows changes (from the end of start-up on)
    bool showing_ = false;    // a list is being loaded into the controls: no build until it is whole
    QString command_;         // the list command running now, which names the step
};

} // namespace app
