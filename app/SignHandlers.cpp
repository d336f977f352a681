// What the sign gets, its profile and the sending: the stats of each build in the status bar,
// the limits of the chosen profile, and "Send to sign…".
#include "app/MainForm.h"

#include "app/widgets/ErrorBox.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/StatusBar.h"
#include "sign/AtomicFileStream.h"
#include "sign/list/MessageListFile.h"
#include "sign/list/Printable.h"
#include "sign/SignBuild.h"
#include "sign/device/SignSender.h"
#include "sign/device/StatsWorker.h"

#include "gif/GIFImage.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <exception>

namespace app {
namespace {

const QString AddressKey = QStringLiteral("sign/address");
// Only marked for translation here; tr() looks it up at each use, so the context must stay this
// class's name.
const char* const NoProfile = QT_TRANSLATE_NOOP("app::TMainForm", "No profile");

// The sign's address is the one setting the window keeps between runs.
QSettings SignSettingsStore()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("marquell"), QStringLiteral("marquell"));
}

// The name the animation gets on the sign: the saved file's, as far as the sign takes it.
QString SendName(const QString& savedPath)
{
    static const QRegularExpression refused(QStringLiteral("[^A-Za-z0-9_-]"));
    // "My sign.v2.gif" loses its last suffix and becomes "My_sign_v2", cut to 24 characters. With
    // nothing saved yet the base name is empty and the fixed name below is used.
    QString name = QFileInfo(savedPath).completeBaseName().replace(refused, QStringLiteral("_")).left(24);
    return name.isEmpty() ? QStringLiteral("marquell") : name;
}

} // namespace

// Defined here because the unique_ptr members need the sender, the worker and the temporary folder
// as complete types to delete them.
TMainForm::~TMainForm() = default;

// StatusBar must exist before this runs, since the label and the button are created as its
// children.
void TMainForm::CreateSignControls()
{
    ShowError = ShowErrorBox;
    AskSignAddress = [this](const QString& current) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, tr("Send to sign"),
                                                   tr("Sign, as wled:HOST[:PORT] or awtrix:HOST[:PORT]:"),
                                                   QLineEdit::Normal, current, &ok);
        // An accepted empty text is returned as an empty string, which callers can tell from a
        // cancel.
        return ok ? std::optional(text) : std::nullopt;
    };
    AskSignPassword = [this](const QString& sign) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, tr("Send to sign"),
                                                   tr("Password of %1 (kept until the window closes):").arg(sign),
                                                   QLineEdit::Password, {}, &ok);
        return ok ? std::optional(text) : std::nullopt;
    };

    // Neither takes the focus: the tab chain stays the controls' own.
    StatsLabel = new QLabel(StatusBar);
    StatsLabel->setObjectName(QStringLiteral("StatsLabel"));
    StatsLabel->setAccessibleName(tr("What the sign gets"));
    StatusBar->addPermanentWidget(StatsLabel);
    SignButton = new QToolButton(StatusBar);
    SignButton->setObjectName(QStringLiteral("SignButton"));
    SignButton->setFocusPolicy(Qt::NoFocus);
    SignButton->setAutoRaise(true);
    SignButton->setPopupMode(QToolButton::InstantPopup);
    SignButton->setText(tr(NoProfile));
    SignButton->setAccessibleName(tr("Sign profile"));
    SignButton->setToolTip(tr("The kind of sign: each build is checked against its limits. Also Send to sign"));
    SignButton->setMenu(new QMenu(SignButton));
    StatusBar->addPermanentWidget(SignButton);

    SendToSignAction = new QAction(tr("Send to sign…"), this);
    SendToSignAction->setObjectName(QStringLiteral("SendToSignAction"));
    SendToSignAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    SendToSignAction->setShortcutContext(Qt::WindowShortcut);
    connect(SendToSignAction, &QAction::triggered, this, &TMainForm::SendToSignClick);
    SignAddressAction = new QAction(tr("Sign address…"), this);
    SignAddressAction->setObjectName(QStringLiteral("SignAddressAction"));
    connect(SignAddressAction, &QAction::triggered, this, &TMainForm::SignAddressClick);
    // The window itself holds the action too, so its shortcut works while the menu is closed.
    addAction(SendToSignAction);

    // Start-up takes just the built-in profiles; the user's are read when the menu opens or when
    // ShowProfile meets a name it cannot find.
    profiles_ = sign::BuiltInProfiles();
    FillProfileMenu();
    // The user's profiles are read again each time the menu opens, so an edit shows at once.
    connect(SignButton->menu(), &QMenu::aboutToShow, this, [this] {
        // The order matters: the button, the limits and the menu entries are all derived from the
        // profiles read here.
        ReadProfiles();
        ShowChosenProfile();
        FillProfileMenu();
    });

    sender_ = std::make_unique<sign::SignSender>();
    statsWorker_ = std::make_unique<sign::StatsWorker>(
        [this](uint64_t generation, const std::optional<sign::SignStats>& stats, const QString& error) {
            // Results arrive on the worker's thread, and widgets may be touched only on the
            // window's. The queued call carries copies, because the references may be gone by the
            // time it runs.
            QMetaObject::invokeMethod(
                this, [this, generation, stats, error] { ShowStats(generation, stats, error); }, Qt::QueuedConnection);
        });
}

void TMainForm::ReadProfiles()
{
    try {
        // Assigning profiles_ invalidates pointers into it, so a profile has to be looked up after
        // this call, not before.
        profiles_ = sign::AllProfiles();
    } catch (const std::exception& error) {
        profiles_ = sign::BuiltInProfiles();
        ShowError(QString::fromUtf8(error.what()));
    }
}

void TMainForm::FillProfileMenu()
{
    QMenu* menu = SignButton->menu();
    // Clearing deletes the profile entries, which the menu owns. The two sign actions belong to
    // the window, so they survive and are added again at the end.
    menu->clear();
    auto* group = new QActionGroup(menu);
    auto add = [&](const QString& title, const QString& name) {
        QAction* action = menu->addAction(title, this, [this, name] { ChooseProfile(name); });
        action->setCheckable(true);
        // The empty name ticks "No profile" only while none is chosen. A kept name that no profile
        // has ticks nothing.
        action->setChecked(name.compare(profileName_, Qt::CaseInsensitive) == 0);
        group->addAction(action);
    };
    add(tr(NoProfile), {});
    for (const sign::SignProfile& profile : profiles_)
        add(profile.name, profile.name);
    menu->addSeparator();
    menu->addAction(SendToSignAction);
    menu->addAction(SignAddressAction);
}

const sign::SignProfile* TMainForm::Profile() const
{
    // nullptr covers both no choice and a name not among profiles_; ShowChosenProfile tells them
    // apart by profileName_.
    return profileName_.isEmpty() ? nullptr : sign::FindProfile(profiles_, profileName_);
}

void TMainForm::ChooseProfile(const QString& name)
{
    // A name not found here falls back to none, whereas ShowProfile keeps it. The step is noted
    // last, so the history sees the new profile.
    const sign::SignProfile* profile = sign::FindProfile(profiles_, name);
    ShowProfile(profile ? profile->name : QString());
    NoteChange();
}

void TMainForm::ShowProfile(const QString& name)
{
    // A list may name one of the user's profiles, which the menu has not read yet.
    if (!name.isEmpty() && !sign::FindProfile(profiles_, name))
        ReadProfiles();
    // Looked up again because ReadProfiles may have replaced the list. The profile's own spelling
    // is then stored in place of the one given.
    const sign::SignProfile* profile = sign::FindProfile(profiles_, name);
    // A name no profile has here is kept, so that saving the list keeps it for the machine that
    // knows it; its limits go unchecked.
    profileName_ = profile ? profile->name : name;
    ShowChosenProfile();
}

void TMainForm::ShowChosenProfile()
{
    const sign::SignProfile* profile = Profile();
    SignButton->setText(profile                 ? profile->name
                        : profileName_.isEmpty() ? tr(NoProfile)
                                                 : tr("%1 (unknown)").arg(sign::Excerpt(profileName_)));
    // The same stats can break different limits under another profile, so the label is rebuilt
    // without measuring again.
    ShowLimits();
}

void TMainForm::ShowStats(uint64_t generation, const std::optional<sign::SignStats>& stats, const QString& error)
{
    // With buildGeneration_ at 5, a result tagged 4 belongs to a picture no longer shown and is
    // dropped.
    if (generation != buildGeneration_)
        return;
    // Stored even when empty: ShowLimits then returns early, so a later change of profile leaves
    // the error text standing.
    stats_ = stats;
    if (!stats) {
        StatsLabel->setText(tr("not measured: %1").arg(error));
        StatsLabel->setToolTip({});
        StatsLabel->setEnabled(true);
        return;
    }
    ShowLimits();
}

// The stats and, after them, the first limit the build breaks; the tip lists them all.
void TMainForm::ShowLimits()
{
    if (!stats_)
        return;
    // The duration is in hundredths of a second, so 250 reads as 2.50 s in the text below.
    const QStringList broken = sign::CheckLimits(*stats_, Profile());
    // The command line's --stats line in the window's language; the numbers are the same.
    QString text = tr("frames %1, duration %2 s, bytes %3")
                       .arg(stats_->frames)
                       .arg(double(stats_->duration) / 100.0, 0, 'f', 2)
                       .arg(stats_->bytes);
    // Three broken limits show the first one followed by "(2 more)".
    if (broken.size() == 1)
        text += tr(" - warning: %1").arg(broken.first());
    else if (broken.size() > 1)
        text += tr(" - warning: %1 (%2 more)").arg(broken.first()).arg(broken.size() - 1);
    StatsLabel->setText(text);
    QStringList tips;
    for (const QString& limit : broken)
        tips << tr("Warning: %1").arg(limit);
    StatsLabel->setToolTip(tips.join(QLatin1Char('\n')));
    StatsLabel->setEnabled(true);
}

bool TMainForm::SignAddressClick()
{
    QSettings settings = SignSettingsStore();
    const std::optional<QString> text = AskSignAddress(settings.value(AddressKey).toString());
    if (!text)
        return false;
    try {
        // Called for its exception alone: an address it cannot read is reported below and the
        // remembered one stays.
        sign::ReadSignAddress(*text);
        // The password belongs to the old address, so it is forgotten when the address changes and
        // kept when the same one is entered again. The comparison has to come before the new value
        // is stored.
        if (settings.value(AddressKey).toString() != text->trimmed())
            signPassword_.reset();
        settings.setValue(AddressKey, text->trimmed());
        return true;
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
        return false;
    }
}

void TMainForm::SendToSignClick()
{
    // Besides avoiding a second sending, the busy test keeps the file below from being rewritten
    // while the sender may still be reading it.
    if (!Image->Picture() || sender_->Busy())
        return;
    // The question appears only when no address is remembered; a cancelled or unreadable answer
    // ends the sending here.
    if (SignSettingsStore().value(AddressKey).toString().isEmpty() && !SignAddressClick())
        return;
    sign::SendRequest request;
    try {
        request.sign = sign::ReadSignAddress(SignSettingsStore().value(AddressKey).toString());
        request.name = SendName(savedPath_);
        request.timeoutMs = SignTimeoutMs;
        // Made at the first sending and reused afterwards, so sending again under the same name
        // overwrites the earlier file.
        if (!sendFolder_) {
            sendFolder_ = std::make_unique<QTemporaryDir>();
            if (!sendFolder_->isValid())
                throw sign::FileError(
                    tr("cannot make a folder for the file to send: %1").arg(sendFolder_->errorString()).toStdString());
        }
        request.file = sendFolder_->filePath(request.name + QStringLiteral(".gif"));
        // The picture is fetched inside the lambda because WithAnimation determines which one the
        // preview holds while it runs.
        WithAnimation([&] { sign::SaveSign(*Image->Picture(), request.file, Image->Look().color); });
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
        return;
    }
    SendTo(request);
}

void TMainForm::SendTo(const sign::SendRequest& given)
{
    sign::SendRequest request = given;
    // The request records the password this attempt used, which the callback needs to tell a
    // refused password from one never given.
    request.password = signPassword_;
    // Disabled until the result arrives, whether it is a success or a failure; the retry below
    // passes through here and disables it again.
    SendToSignAction->setEnabled(false);
    StatusBar->SetText(tr("Sending to %1...").arg(request.sign.Text()));
    // The request is captured by value because the result can arrive after this function has
    // returned.
    sender_->Send(request, [this, request](const sign::SendResult& result) {
        SendToSignAction->setEnabled(true);
        if (result.error.isEmpty()) {
            StatusBar->SetText(tr("Sent to %1").arg(request.sign.Text()));
            return;
        }
        StatusBar->SetText({});
        if (result.wantsPassword) {
            // A password the sign refused is asked for again at the next sending.
            signPassword_.reset();
            // Asks only if this attempt carried no password. The retry carries one, so a second
            // refusal goes to the error box instead of prompting in a loop.
            if (!request.password)
                if (const std::optional<QString> password = AskSignPassword(request.sign.Text())) {
                    // Must be stored before the retry, since SendTo takes the password from
                    // signPassword_ and not from the request it is given.
                    signPassword_ = password;
                    SendTo(request);
                    return;
                }
        }
        // Reached for every other failure, and also when the user cancels the password question.
        ShowError(result.error);
    });
}

} // namespace app
