// What the sign gets and sending it there: `marquell render --stats`, --profile and --send, the
// real program started with no display, and the window's status bar and "Send to sign…",
// against a sign on this machine that answers as the controllers do.
#include "support_form.h"
#include "support_program.h"

#include "app/widgets/CheckBox.h"
#include "app/widgets/ListBox.h"
#include "app/widgets/PreviewImage.h"
#include "app/widgets/SpinEdit.h"
#include "app/widgets/StatusBar.h"
#include "gif/GIFImage.h"
#include "gif/support_decode.h"
#include "sign/SignBuild.h"
#include "sign/device/SignProfiles.h"
#include "sign/support_sign_server.h"
#include "support/PumpUntil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QToolButton>

#include <gtest/gtest.h>

#include <numeric>
#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
// These overloads stand at global scope because GoogleTest finds PrintTo by argument-dependent
// lookup, and that is where QString and QStringList live. The list is joined with a bar so that a
// text holding commas still reads as one item; an empty list prints as [].
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace app::testing {
namespace {

using sign::testing::Answer;
using sign::testing::SignServer;

// Callers give only what follows the render subcommand. The environment is a parameter so that a
// test can point the program at a configuration folder of its own, as WithConfig does.
Outcome Marquell(const QStringList& arguments, const QProcessEnvironment& env = NoDisplayEnvironment())
{
    return RunProgram(QStringLiteral(MARQUELL_PROGRAM), QStringList{QStringLiteral("render")} + arguments, {}, env);
}

// The braces pick the constructor from two iterators, since pointers cannot become uint8_t
// elements. Bytes above 127 survive the change from char to uint8_t, as the conversion wraps
// modulo 256.
std::vector<uint8_t> Vector(const QByteArray& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Comparing parsed documents rather than texts leaves spacing and the order of keys open. Text
// that does not parse gives a null document, which differs from the valid ones the tests expect.
QJsonDocument Json(const QByteArray& text)
{
    return QJsonDocument::fromJson(text);
}

// The duration stays text so that its two decimals are compared exactly, with no rounding of a
// parsed number in between.
struct ReadStats {
    int frames = -1;
    QString duration;
    qint64 bytes = -1;
};

// The one line of --stats, or of the window's label, before any warning.
ReadStats ParseStats(const QString& text)
{
    // Anchored at the start only, so the window's label still matches when a warning follows the
    // numbers. For example "frames 12, duration 0.36 s, bytes 845" gives 12, "0.36" and 845. A
    // text that does not match fails the expectation below and then gives 0, an empty duration and
    // 0, as the captures are empty.
    static const QRegularExpression line(QStringLiteral("^frames (\\d+), duration (\\d+\\.\\d\\d) s, bytes (\\d+)"));
    const QRegularExpressionMatch match = line.match(text);
    EXPECT_TRUE(match.hasMatch()) << text.toStdString();
    return {match.captured(1).toInt(), match.captured(2), match.captured(3).toLongLong()};
}

// Frames and one loop's duration as giflib reads the file.
void ExpectStatsOf(const ReadStats& stats, const QByteArray& file)
{
    const GiflibFile decoded = DecodeWithGiflib(Vector(file));
    // GIF delays are in hundredths of a second, and a frame without a delay adds nothing. Twelve
    // frames of 3 make 36, which is compared as "0.36".
    const int hundredths = std::accumulate(decoded.frames.begin(), decoded.frames.end(), 0,
                                           [](int sum, const GiflibFrame& frame) { return sum + frame.delay.value_or(0); });
    EXPECT_EQ(stats.frames, int(decoded.frames.size()));
    EXPECT_EQ(stats.duration, QString::number(hundredths / 100.0, 'f', 2));
    EXPECT_EQ(stats.bytes, file.size());
}

// An environment whose configuration folder is `config`: the user's profiles are read there.
QProcessEnvironment WithConfig(const QString& config)
{
    // The program looks below this folder for marquell/profiles.ini, so a test that needs profiles
    // has to create that subfolder and the file before it starts the program.
    QProcessEnvironment env = NoDisplayEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    return env;
}

// ---- The command line ----

TEST(StatsCommandLine, OneLineOnStandardErrorThatTheFileWrittenBearsOut)
{
    QTemporaryDir dir;
    // A delay, an effect and a larger sign are each tried. The runs share one path, so each file
    // is measured by ExpectStatsOf before the next run replaces it.
    for (const QStringList& options : {QStringList{"--text", "Hello, sign", "--delay", "3"},
                                       QStringList{"--text", "Hold on", "--effect", "Hold"},
                                       QStringList{"--width", "20", "--height", "5", "--text", "A wide sign wants a long text"}}) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        const QString out = dir.filePath(QStringLiteral("stats.gif"));
        const Outcome run = Marquell(QStringList{"--stats", "-o", out} + options);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // An ASSERT rather than an EXPECT, because first() on an empty list is not allowed.
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        ExpectStatsOf(ParseStats(lines.first()), FileBytes(out));
    }
}

TEST(StatsCommandLine, WithoutStatsOrProfileStandardErrorStaysEmpty)
{
    QTemporaryDir dir;
    // A delay of 1 is chosen because it does bring a warning when --stats is given, as
    // StatsAndTheDelayWarningComeTogether shows. Here the same delay has to pass in silence.
    const Outcome run = Marquell({"--text", "Quiet", "--delay", "1", "-o", dir.filePath(QStringLiteral("q.gif"))});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err.toStdString(), "");
}

// The name becomes part of the GoogleTest name through the lambda at the instantiation, so it may
// hold only letters and digits.
struct ProfileCase {
    const char* name;
    QStringList options;
    QString warning;  // a part of the one warning line; empty for none
};

class ProfileWarnings : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileWarnings, ABrokenLimitIsOneWarningLineAndTheFileIsWrittenAllTheSame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config/marquell"))));
    QFile profiles(dir.filePath(QStringLiteral("config/marquell/profiles.ini")));
    ASSERT_TRUE(profiles.open(QIODevice::WriteOnly));
    // Tiny flash has the panels of the default sign, 4x1, so only its 100 bytes can be exceeded.
    // Any has no keys at all and therefore sets no limits of its own.
    profiles.write("# a sign of a friend's\n[Tiny flash]\npanels = 4x1\nmax-bytes = 100\n\n[Any]\n");
    profiles.close();
    const QString out = dir.filePath(QStringLiteral("p.gif"));
    // The case's options come last, after a text and an output path that all cases share. Whatever
    // the profile says, the exit status has to be 0 and the file must not be empty: a limit warns
    // and does not stop the writing.
    const Outcome run =
        Marquell(QStringList{"--text", "Limits", "-o", out} + GetParam().options, WithConfig(dir.filePath(QStringLiteral("config"))));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_GT(QFileInfo(out).size(), 0);
    const QStringList warnings = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (GetParam().warning.isEmpty()) {
        EXPECT_EQ(run.err.toStdString(), "");
        return;
    }
    ASSERT_EQ(warnings.size(), 1) << run.err.toStdString();
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("marquell: warning: "))) << run.err.toStdString();
    EXPECT_TRUE(warnings.first().contains(GetParam().warning)) << run.err.toStdString();
}

// Sizes are counted in panels of 8 pixels a side: HUB75 64x32 has 64 / 8 = 8 by 32 / 8 = 4 panels,
// so a height of 5 is one row too many. Two cases spell the profile in lower case, since names are
// matched without regard to case, while the warnings use the profile's own spelling.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ProfileWarnings,
    ::testing::Values(
        ProfileCase{"Fits", {"--profile", "awtrix 3"}, {}},
        ProfileCase{"DelayOfOne", {"--profile", "WLED matrix", "--delay", "1"}, "a delay of 1 hundredth is shown as 10"},
        ProfileCase{"OverTheBudget", {"--profile", "Tiny flash"}, "bytes is more than the 100 for Tiny flash"},
        ProfileCase{"LargerSign", {"--profile", "AWTRIX 3", "--width", "8"}, "the sign is 8x1 panels, AWTRIX 3 has 4x1"},
        ProfileCase{"TallerThanHub75", {"--profile", "HUB75 64x32", "--width", "8", "--height", "5"},
                    "the sign is 8x5 panels, HUB75 64x32 has 8x4"},
        ProfileCase{"UserProfileWithoutLimits", {"--profile", "any"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileCommandLine, StatsAndTheDelayWarningComeTogether)
{
    QTemporaryDir dir;
    // No profile is named here: --stats alone is enough to bring the delay warning. The order is
    // fixed too, with the numbers on the first line and the warning on the second.
    const Outcome run = Marquell({"--text", "Fast", "--delay", "1", "--stats", "-o", dir.filePath(QStringLiteral("f.gif"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
    // The result is not needed; the call is made for the expectation inside it, that the line has
    // the form of the statistics.
    ParseStats(lines[0]);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("marquell: warning: a delay of 1 hundredth"))) << run.err.toStdString();
}

TEST(ProfileCommandLine, AnUnknownProfileOrABadProfileFileStopsBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("none.gif"));
    // The message goes on to list the profiles to choose from. Only its beginning is compared, up
    // to the first built-in one, so that adding further profiles does not break the test.
    Outcome run = Marquell({"--text", "x", "--profile", "Jumbotron", "-o", out});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("marquell: --profile: unknown profile \"Jumbotron\"; choose \"AWTRIX 3\"")))
        << run.err.toStdString();

    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config/marquell"))));
    QFile profiles(dir.filePath(QStringLiteral("config/marquell/profiles.ini")));
    ASSERT_TRUE(profiles.open(QIODevice::WriteOnly));
    // The misspelt key stands on the third line of the file, which is where the 3 in the expected
    // message comes from. The section and the key before it are valid, so reading gets that far.
    profiles.write("[Mine]\nmax-bytes = 100\nmax-bites = 5\n");
    profiles.close();
    run = Marquell({"--text", "x", "--profile", "Mine", "-o", out}, WithConfig(dir.filePath(QStringLiteral("config"))));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.toStdString(), QStringLiteral("marquell: %1:3: unknown key \"max-bites\"; the keys are panels, max-width, "
                                      "max-height, max-bytes, max-frames and shortest-delay\n")
                           .arg(profiles.fileName())
                           .toStdString());
    // One check serves both runs, as they were given the same output path.
    EXPECT_FALSE(QFileInfo::exists(out));
}

struct ListProfileCase {
    const char* name;
    // Ends in a newline when it is not empty, because it is spliced between the list's header and
    // its width line.
    QByteArray profileLine;  // the list's, "" for none
    QStringList options;
    QString err;  // all of standard error; LIST, PROFILES and BYTES stand for the list's path, the
                  // user's profiles and the file's size
};

class ListProfile : public ::testing::TestWithParam<ListProfileCase> {};

// The list's profile is checked unless --profile names another, as every option overrides the
// list's settings; one this machine does not know is a warning, and the file is written.
TEST_P(ListProfile, TheListsProfileUnlessTheOptionNamesAnother)
{
    const ListProfileCase& c = GetParam();
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/marquell")));
    // Wide has the same 8x1 panels as the list below, so its byte limit is the only one that list
    // can break.
    WriteFile(config + QStringLiteral("/marquell/profiles.ini"), "[Wide]\npanels = 8x1\nmax-bytes = 100\n");
    const QString list = dir.filePath(QStringLiteral("sign.marquell"));
    WriteFile(list, "marquell-list 2\n" + c.profileLine + "width 8\nmessage \"Hold\" \"Terminal\" 8 \"Regular\" \"Open\"\n");
    const QString out = dir.filePath(QStringLiteral("sign.gif"));
    const Outcome run = Marquell(QStringList{list, "-o", out} + c.options, WithConfig(config));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QString expected = c.err;
    // The paths and the file size are known only after the run, so they are put in here. The size
    // is read from the file written, which keeps the expected text right when the encoding
    // changes.
    expected.replace(QStringLiteral("LIST"), list)
        .replace(QStringLiteral("PROFILES"), config + QStringLiteral("/marquell/profiles.ini"))
        .replace(QStringLiteral("BYTES"), QString::number(QFileInfo(out).size()));
    // The whole of standard error is compared, so an additional line fails the test as well as a
    // missing one.
    EXPECT_EQ(run.err.toStdString(), expected.toStdString());
    EXPECT_GT(QFileInfo(out).size(), 0);
}

// The override cases go both ways: WLED matrix silences a list whose own profile would warn, and
// AWTRIX 3 warns for a list whose own profile fits. In the last case the option also silences the
// warning about the unknown name, since the list's profile is then not looked at.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ListProfile,
    ::testing::Values(
        ListProfileCase{"None", "", {}, ""},
        ListProfileCase{"Lists", "profile \"AWTRIX 3\"\n", {},
                        "marquell: warning: the sign is 8x1 panels, AWTRIX 3 has 4x1\n"},
        ListProfileCase{"ListsTheUsers", "profile \"wide\"\n", {},
                        "marquell: warning: BYTES bytes is more than the 100 for Wide\n"},
        ListProfileCase{"OptionOverridesToOneThatFits", "profile \"AWTRIX 3\"\n", {"--profile", "WLED matrix"}, ""},
        ListProfileCase{"OptionOverridesToOneThatDoesNot", "profile \"WLED matrix\"\n", {"--profile", "awtrix 3"},
                        "marquell: warning: the sign is 8x1 panels, AWTRIX 3 has 4x1\n"},
        ListProfileCase{"OptionWithoutOne", "", {"--profile", "AWTRIX 3"},
                        "marquell: warning: the sign is 8x1 panels, AWTRIX 3 has 4x1\n"},
        ListProfileCase{"UnknownHere", "profile \"Shop window\"\n", {},
                        "marquell: warning: LIST:2: sign profile \"Shop window\" is neither built in nor among the "
                        "user's profiles (PROFILES); its limits are not checked\n"},
        ListProfileCase{"UnknownHereButOverridden", "profile \"Shop window\"\n", {"--profile", "WLED matrix"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What a sign received from a sending of the file `sent`.
void ExpectReceived(const SignServer& sign, const QString& kind, const QByteArray& sent, const QString& name)
{
    const std::vector<sign::testing::Received> requests = sign.Requests();
    // The first request carries the file and the second makes the sign play it. A failed ASSERT
    // leaves only this helper, not the calling test, but it keeps the indexing below within the
    // vector.
    ASSERT_EQ(requests.size(), 2u);
    const std::optional<sign::testing::FormFile> file = sign::testing::ReadFormFile(requests[0]);
    ASSERT_TRUE(file.has_value()) << requests[0].contentType.toStdString();
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(file->field, "data");
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the binary
    // contents of both files.
    EXPECT_TRUE(file->bytes == sent) << file->bytes.size() << " bytes received, " << sent.size() << " sent";
    EXPECT_EQ(requests[1].method, "POST");
    // Holds for a sign that did not ask for a password; the tests with a password do not use this
    // helper.
    EXPECT_EQ(requests[1].authorization, QByteArray());
    if (kind == QStringLiteral("wled")) {
        EXPECT_EQ(requests[0].target, "/upload");
        // For WLED the name is lower-cased in the upload and in the call that plays it, and the
        // two must agree: "Shop-Sign" is stored and played as "shop-sign.gif".
        EXPECT_EQ(file->fileName, (name.toLower() + QStringLiteral(".gif")).toUtf8());
        EXPECT_EQ(requests[1].target, "/json/state");
        EXPECT_EQ(Json(requests[1].body), Json(QStringLiteral("{\"seg\":[{\"fx\":53,\"n\":\"%1.gif\"}]}").arg(name.toLower()).toUtf8()))
            << requests[1].body.toStdString();
    } else {
        EXPECT_EQ(requests[0].target, "/edit");
        // For AWTRIX the letter case is kept. The file is uploaded with its folder and ending, but
        // the call that shows it names the icon without either: "/ICONS/Shop-Sign.gif" is played
        // as "Shop-Sign".
        EXPECT_EQ(file->fileName, QStringLiteral("/ICONS/%1.gif").arg(name).toUtf8());
        EXPECT_EQ(requests[1].target, "/api/custom?name=marquell");
        EXPECT_EQ(Json(requests[1].body), Json(QStringLiteral("{\"icon\":\"%1\"}").arg(name).toUtf8()))
            << requests[1].body.toStdString();
    }
}

class SendCommandLine : public ::testing::TestWithParam<const char*> {};

TEST_P(SendCommandLine, TheSignGetsTheFileWrittenThenTheCallThatPlaysIt)
{
    const QString kind = QLatin1String(GetParam());
    SignServer sign;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("Shop-Sign.gif"));
    // Without --send-name the sign gets the output file's name without its folder and ending, here
    // "Shop-Sign". The capitals are there to tell the two kinds of sign apart in ExpectReceived.
    const Outcome run =
        Marquell({"--text", "Open 9-17", "-o", out, "--send", QStringLiteral("%1:127.0.0.1:%2").arg(kind).arg(sign.Port())});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.toStdString(), "");
    ExpectReceived(sign, kind, FileBytes(out), QStringLiteral("Shop-Sign"));
}

TEST_P(SendCommandLine, SendNameNamesItOnTheSign)
{
    const QString kind = QLatin1String(GetParam());
    SignServer sign;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("local.gif"));
    // The output file is called local.gif so that a name taken from it would be noticed: the sign
    // has to get Sale_2, in lower case for WLED.
    const Outcome run = Marquell({"--text", "Named", "-o", out, "--send-name", "Sale_2", "--send",
                                  QStringLiteral("%1:localhost:%2").arg(kind).arg(sign.Port())});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ExpectReceived(sign, kind, FileBytes(out), QStringLiteral("Sale_2"));
}

TEST_P(SendCommandLine, APasswordGoesOutOnlyWhenTheSignAsks)
{
    const QString kind = QLatin1String(GetParam());
    SignServer sign(Answer::Password);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("locked.gif"));
    QFile password(dir.filePath(QStringLiteral("password")));
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    // The file ends in a newline, as an editor would leave it. It must not become part of the
    // password, since the credentials compared below have none.
    password.write(QByteArray(SignServer::Password) + "\n");
    password.close();
    const Outcome run = Marquell({"--text", "Locked", "-o", out, "--password-file", password.fileName(), "--send",
                                  QStringLiteral("%1:127.0.0.1:%2").arg(kind).arg(sign.Port())});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<sign::testing::Received> requests = sign.Requests();
    // At least three: the upload without a password, the upload repeated with it, and the call
    // that plays the file. The exact number is left open.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0].authorization, QByteArray()) << "sent before the sign asked";
    // HTTP Basic authentication sends user and password, joined by a colon, in Base64. The user
    // name has to be admin, which the command line was not told.
    EXPECT_EQ(requests.back().authorization, "Basic " + QByteArray("admin:").append(SignServer::Password).toBase64());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SendCommandLine, ::testing::Values("wled", "awtrix"),
                         [](const auto& info) { return std::string(info.param); });

TEST(SendCommandLineErrors, ABadSignOrNameStopsBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.gif"));
    // In order: an unknown kind of sign, a port above 65535, a host with a slash, a name that
    // leads out of its folder, a name with no sign to send to, and a timeout of zero. Each must be
    // found while the options are read, hence exit status 2, one line of error and no output file.
    for (const QStringList& options : {QStringList{"--send", "hue:10.0.0.1"}, QStringList{"--send", "wled:host:99999"},
                                       QStringList{"--send", "wled:a/b"}, QStringList{"--send", "wled:host", "--send-name", "../cfg"},
                                       QStringList{"--send-name", "a"}, QStringList{"--send", "wled:h", "--timeout", "0"}}) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        const Outcome run = Marquell(QStringList{"--text", "x", "-o", out} + options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// One table of failures serves the command line and the window, which holds both to the same
// wording. The PrintTo friend makes GoogleTest show a case by its name; without it the parameter
// would be printed as raw bytes.
struct Failure {
    const char* name;
    friend void PrintTo(const Failure& failure, std::ostream* os) { *os << failure.name; }
    std::optional<Answer> answer;  // none: nothing listens
    QString reason;                // what the line says after "sign wled:127.0.0.1:PORT: "
};

// All but the last case fail on the first request. NotJson gets past the upload and fails on the
// call after it, so its reason names /json/state. The "1 s" of Timeout depends on both users of
// the table setting a timeout of one second, with --timeout 1 and with SignTimeoutMs.
const Failure Failures[] = {
    {"Refused", std::nullopt, "the connection was refused"},
    {"Unauthorized", Answer::Unauthorized,
     "POST /upload: the sign asks for a password (--password-file or MARQUELL_SIGN_PASSWORD)"},
    {"NotFound", Answer::NotFound, "POST /upload answered 404 Not Found"},
    {"ServerError", Answer::ServerError, "POST /upload answered 500 Internal Server Error"},
    {"Timeout", Answer::Silent, "POST /upload got no answer within 1 s"},
    {"NotJson", Answer::NotJson, "POST /json/state answered something that is not JSON; is it a WLED controller?"},
};

class SendFailures : public ::testing::TestWithParam<Failure> {};

// A running sign, or a port nothing listens on.
struct FailingSign {
    // Null when nothing is to listen. The object has to live until the sending is over, since it
    // owns the server that answers.
    std::unique_ptr<SignServer> server;
    uint16_t port = 0;
    explicit FailingSign(const Failure& failure)
    {
        if (failure.answer)
            server = std::make_unique<SignServer>(*failure.answer);
        port = server ? server->Port() : sign::testing::ClosedPort();
    }
};

TEST_P(SendFailures, OneLineNamingTheSignExitStatus2AndTheFileKept)
{
    const FailingSign sign(GetParam());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("kept.gif"));
    const QString address = QStringLiteral("wled:127.0.0.1:%1").arg(sign.port);
    // The file is written before it is sent, so a failed sending gives exit status 2 but leaves
    // the GIF in place. This is unlike a bad address, which stops the program before it writes.
    const Outcome run = Marquell({"--text", "Kept", "-o", out, "--timeout", "1", "--send", address});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.toStdString(), QStringLiteral("marquell: sign %1: %2\n").arg(address, GetParam().reason).toStdString());
    const QByteArray kept = FileBytes(out);
    // Decoding shows that the file kept is a whole GIF and not a torn one. Its width is the
    // default 4 panels of 8 pixels, 32.
    EXPECT_EQ(DecodeWithGiflib(Vector(kept)).screenWidth, 32);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, SendFailures, ::testing::ValuesIn(Failures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The window ----

class SignWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sign's address is kept between runs: here, in a folder of this test.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
        // The window is created only after setPath, which has no effect on QSettings objects that
        // already exist.
        form_ = ShowForm();
        // The window's questions and errors go through replaceable functions. Here they are
        // recorded or answered at once, because a real dialog would wait for a user and block the
        // test.
        form_->ShowError = [this](const QString& text) { errors_ << text; };
        // An address_ without a value stands for a user who cancels. Tests set it before sending,
        // and asked_ counts how often the window had to ask.
        form_->AskSignAddress = [this](const QString&) -> std::optional<QString> {
            ++asked_;
            return address_;
        };
        // A sign asking for a password is refused one.
        form_->AskSignPassword = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    }

    // Types into the message field; the stats of that build are shown once measured.
    void TypeText(const QString& text)
    {
        // Selecting everything first makes the typed text replace the old one instead of adding to
        // it.
        form_->Edit->setFocus();
        form_->Edit->selectAll();
        QTest::keyClicks(form_->Edit, text);
    }

    bool WaitForStats()
    {
        // A label that is enabled and has text is taken as the sign that the measuring is done.
        // Call this after the change whose numbers are wanted, and check the result, since the
        // wait can run out.
        return PumpUntil([this] { return form_->StatsLabel->isEnabled() && !form_->StatsLabel->text().isEmpty(); });
    }

    // Opens the sign menu under the mouse and picks "AWTRIX 3", the first profile after "No
    // profile", with the keyboard; true once the window has a profile.
    bool ChooseFirstProfileFromTheMenu()
    {
        // Queued before the click because the open menu runs an event loop of its own and the
        // click does not return until the menu closes. The lambda runs inside that loop. The first
        // Down reaches "No profile", the second "AWTRIX 3".
        QTimer::singleShot(0, [] {
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(form_->SignButton, Qt::LeftButton);
        return PumpUntil([this] { return form_->Profile() != nullptr; });
    }

    // The bytes Save writes for the picture shown.
    QByteArray Saved()
    {
        // Saves the picture and colour the window shows at this moment, so call it after the
        // typing is finished. Each call overwrites the same file.
        const QString path = settings_.filePath(QStringLiteral("saved.gif"));
        sign::SaveSign(*form_->Image->Picture(), path, form_->Image->Look().color);
        return FileBytes(path);
    }

    // Ctrl+Shift+U, then waits until the sending ended.
    void SendWithShortcut()
    {
        QTest::keyClick(form_.get(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        // The action is disabled while a sending runs. The wait tells only that none is running
        // any more, so the tests check the errors and the sign's requests themselves.
        EXPECT_TRUE(PumpUntil([this] { return form_->SendToSignAction->isEnabled(); }));
    }

    // Declared before the window so that it is destroyed after it: the settings folder is still
    // there while the window goes away.
    QTemporaryDir settings_;
    std::unique_ptr<TMainForm> form_;
    QStringList errors_;
    int asked_ = 0;
    std::optional<QString> address_;
};

TEST_F(SignWindow, TheStatusBarShowsWhatSaveWritesBesideTheFrameCounter)
{
    form_->AnimateCheckBox->click();
    TypeText(QStringLiteral("Status"));
    ASSERT_TRUE(WaitForStats());
    const ReadStats shown = ParseStats(form_->StatsLabel->text());
    // The label's numbers are compared with a GIF saved separately from the same picture, which is
    // what makes them the numbers of Save and not merely plausible ones.
    ExpectStatsOf(shown, Saved());
    EXPECT_EQ(shown.frames, form_->Image->Picture()->FrameCount());
    // The frame counter keeps its own field and text.
    ASSERT_TRUE(PumpUntil([this] { return form_->StatusBar->Text().endsWith(QStringLiteral(" of %1").arg(form_->Image->Picture()->FrameCount())); }));
    EXPECT_FALSE(form_->StatsLabel->text().contains(QStringLiteral(" of ")));
}

TEST_F(SignWindow, OnlyTheNewestBuildsStatsAreShown)
{
    form_->AnimateCheckBox->click();
    // Keystrokes faster than the measuring: each makes the one before stale.
    TypeText(QStringLiteral("A longer text, typed quickly"));
    ASSERT_TRUE(WaitForStats());
    const ReadStats shown = ParseStats(form_->StatsLabel->text());
    ExpectStatsOf(shown, Saved());
    // No older result arrives afterwards.
    QTest::qWait(200);
    EXPECT_EQ(ParseStats(form_->StatsLabel->text()).bytes, shown.bytes);
}

TEST_F(SignWindow, AProfileChosenInTheMenuWarnsInTheStatusBar)
{
    form_->AnimateCheckBox->click();
    form_->DelayEdit->setFocus();
    form_->DelayEdit->selectAll();
    QTest::keyClicks(form_->DelayEdit, QStringLiteral("1"));
    ASSERT_TRUE(WaitForStats());
    // No profile has been chosen yet: the delay warning does not depend on one.
    EXPECT_TRUE(form_->StatsLabel->text().contains(QStringLiteral("warning: a delay of 1 hundredth"))) << form_->StatsLabel->text().toStdString();

    ASSERT_TRUE(ChooseFirstProfileFromTheMenu());
    EXPECT_EQ(form_->Profile()->name, QStringLiteral("AWTRIX 3"));
    EXPECT_EQ(form_->SignButton->text(), QStringLiteral("AWTRIX 3"));

    form_->WidthEdit->setFocus();
    form_->WidthEdit->selectAll();
    QTest::keyClicks(form_->WidthEdit, QStringLiteral("8"));
    ASSERT_TRUE(WaitForStats());
    // Only a part of the tooltip is compared, because the delay of 1 typed above is still in force
    // and may bring a warning of its own.
    EXPECT_TRUE(form_->StatsLabel->toolTip().contains(QStringLiteral("the sign is 8x1 panels, AWTRIX 3 has 4x1")))
        << form_->StatsLabel->toolTip().toStdString();
    // The new warning must not take the keyboard from the field the user is typing in.
    EXPECT_EQ(form_->focusWidget(), form_->WidthEdit);
}

// Opens the sign menu with the mouse and gives the texts of its checked items, then closes it.
QStringList CheckedProfiles(TMainForm& form)
{
    QStringList checked;
    // The lambda may fill the local list by reference because the click below returns only after
    // the menu has closed. Escape closes it without choosing, so looking at the menu does not
    // change the profile.
    QTimer::singleShot(0, [&checked] {
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        for (const QAction* item : menu->actions())
            if (item->isChecked())
                checked << item->text();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::mouseClick(form.SignButton, Qt::LeftButton);
    return checked;
}

TEST_F(SignWindow, AListsProfileIsCheckedInTheMenuAndItsLimitsWarn)
{
    const QString list = settings_.filePath(QStringLiteral("awtrix.marquell"));
    // The list spells the profile in lower case, while the window has to show the built-in
    // spelling. The width of 8 breaks the profile's 4x1 panels.
    WriteFile(list, "marquell-list 2\nwidth 8\nprofile \"awtrix 3\"\nmessage \"Hold\" \"Dina\" 8 \"Bold\" \"Shop\"\n");
    form_->OpenList(list);
    ASSERT_NE(form_->Profile(), nullptr);
    EXPECT_EQ(form_->Profile()->name, QStringLiteral("AWTRIX 3"));
    EXPECT_EQ(form_->SignButton->text(), QStringLiteral("AWTRIX 3"));
    EXPECT_EQ(CheckedProfiles(*form_), QStringList{QStringLiteral("AWTRIX 3")});
    ASSERT_TRUE(WaitForStats());
    EXPECT_EQ(form_->StatsLabel->toolTip(), QStringLiteral("Warning: the sign is 8x1 panels, AWTRIX 3 has 4x1"));
    EXPECT_TRUE(form_->StatsLabel->text().endsWith(QStringLiteral(" - warning: the sign is 8x1 panels, AWTRIX 3 has 4x1")))
        << form_->StatsLabel->text().toStdString();
    // Another letter case than the profile's own is no change.
    EXPECT_FALSE(form_->HasUnsavedChanges());
    EXPECT_FALSE(form_->isWindowModified());
}

TEST_F(SignWindow, ChoosingAProfileIsAChangeThatClosingAsksAboutAndUndoTakesBack)
{
    int asked = 0;
    // Cancel makes close() return false and leaves the window open with the chosen profile, which
    // the expectations below rely on.
    form_->AskSaveChanges = [&asked] {
        ++asked;
        return TMainForm::SaveChanges::Cancel;
    };
    ASSERT_TRUE(ChooseFirstProfileFromTheMenu());
    EXPECT_TRUE(form_->HasUnsavedChanges());
    EXPECT_FALSE(form_->close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(form_->SignButton->text(), QStringLiteral("AWTRIX 3"));

    const QString list = settings_.filePath(QStringLiteral("chosen.marquell"));
    form_->SaveListTo(list);
    const QByteArray saved = FileBytes(list);
    EXPECT_TRUE(saved.startsWith("marquell-list 2\n")) << saved.toStdString();
    // The profile line stands directly before the first message, in the spelling of the profile
    // itself.
    EXPECT_TRUE(saved.contains("\nprofile \"AWTRIX 3\"\nmessage ")) << saved.toStdString();
    EXPECT_FALSE(form_->isWindowModified());

    // The offscreen platform leaves the closed menu the active window, which shortcuts miss.
    QApplication::setActiveWindow(form_.get());
    form_->ListBox->setFocus();
    EXPECT_EQ(form_->UndoStack->undoText(), QStringLiteral("Change"));
    QTest::keyClick(form_->ListBox, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form_->Profile(), nullptr);
    EXPECT_EQ(form_->SignButton->text(), QStringLiteral("No profile"));
    EXPECT_EQ(CheckedProfiles(*form_), QStringList{QStringLiteral("No profile")});
    // Saving made the state with the profile the unmodified one. Undoing the choice therefore
    // marks the window as modified, and redoing it clears the mark again.
    EXPECT_TRUE(form_->isWindowModified());
    QTest::keyClick(form_->ListBox, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(form_->Profile(), nullptr);
    EXPECT_EQ(form_->Profile()->name, QStringLiteral("AWTRIX 3"));
    EXPECT_FALSE(form_->isWindowModified());
    EXPECT_TRUE(form_->close());
    // Still 1: the window is back at the saved state, so the second close has nothing to ask
    // about.
    EXPECT_EQ(asked, 1);
}

TEST_F(SignWindow, AProfileUnknownHereWarnsIsKeptOnSavingAndCountsOnceTheUserDefinesIt)
{
    const QString list = settings_.filePath(QStringLiteral("shop.marquell"));
    WriteFile(list, "marquell-list 2\nprofile \"Shop window\"\nmessage \"Hold\" \"Dina\" 8 \"Bold\" \"Shop\"\n");
    form_->OpenList(list);
    EXPECT_EQ(form_->Profile(), nullptr);
    EXPECT_EQ(form_->SignButton->text(), QStringLiteral("Shop window (unknown)"));
    EXPECT_EQ(form_->StatusBar->Text(), QStringLiteral("%1:2: sign profile \"Shop window\" is neither built in nor among "
                                                       "the user's profiles (%2); its limits are not checked")
                                            .arg(list, sign::UserProfilesPath()));
    // A name that matches no profile checks no item at all, not even "No profile", so the user can
    // tell the two states apart.
    EXPECT_EQ(CheckedProfiles(*form_), QStringList());
    EXPECT_FALSE(form_->HasUnsavedChanges());
    const QString copy = settings_.filePath(QStringLiteral("copy.marquell"));
    form_->SaveListTo(copy);
    // The unknown name is written back exactly as the list had it; opening and saving a list on a
    // machine without the profile must not lose it.
    EXPECT_TRUE(FileBytes(copy).contains("\nprofile \"Shop window\"\nmessage ")) << FileBytes(copy).toStdString();
    ASSERT_TRUE(WaitForStats());

    // The menu reads the user's profiles as it opens.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sign::UserProfilesPath()).absolutePath()));
    // The name differs from the list's in one capital and still has to match. The default sign is
    // 4x1 panels, so the limit of 2x1 gives a warning that shows the profile now counts.
    WriteFile(sign::UserProfilesPath(), "[Shop Window]\npanels = 2x1\n");
    // A guard rather than a last line, because a failed ASSERT returns early and the profile would
    // then stay behind for the tests that follow.
    const auto removed = qScopeGuard([] { QFile::remove(sign::UserProfilesPath()); });
    // Opening the menu is what makes the window adopt the new profile, so this call has to come
    // before the checks below. The adoption is not an edit: the list still counts as unchanged.
    EXPECT_EQ(CheckedProfiles(*form_), QStringList{QStringLiteral("Shop Window")});
    ASSERT_NE(form_->Profile(), nullptr);
    EXPECT_EQ(form_->SignButton->text(), QStringLiteral("Shop Window"));
    EXPECT_EQ(form_->StatsLabel->toolTip(), QStringLiteral("Warning: the sign is 4x1 panels, Shop Window has 2x1"));
    EXPECT_FALSE(form_->HasUnsavedChanges());
}

// SignWindow is a plain fixture, so the parameter comes in through WithParamInterface. This lets
// the tests with and without parameters share one SetUp.
class SendWindow : public SignWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(SendWindow, AsksForTheSignOnceThenSendsTheAnimation)
{
    const QString kind = QLatin1String(GetParam());
    SignServer sign;
    form_->AnimateCheckBox->click();
    TypeText(QStringLiteral("To the sign"));
    address_ = QStringLiteral("%1:127.0.0.1:%2").arg(kind).arg(sign.Port());
    SendWithShortcut();
    EXPECT_EQ(asked_, 1);
    EXPECT_EQ(errors_, QStringList());
    // The window has no output file to take a name from, so the animation arrives under the name
    // marquell.
    ExpectReceived(sign, kind, Saved(), QStringLiteral("marquell"));

    // The sign is remembered, also by the next window.
    form_ = ShowForm();
    // The new window starts with its own functions, so the recording ones have to be set again.
    // This one gives no address: if the window asked, nothing would be sent and asked_ would
    // become 2.
    form_->ShowError = [this](const QString& text) { errors_ << text; };
    form_->AskSignAddress = [this](const QString&) -> std::optional<QString> {
        ++asked_;
        return std::nullopt;
    };
    SignServer again;
    // The second server has another port, so the remembered address is replaced by its own. The
    // window already exists by now, which means it has to read the setting when it sends and not
    // only when it is created.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("marquell"), QStringLiteral("marquell"))
        .setValue(QStringLiteral("sign/address"), QStringLiteral("%1:127.0.0.1:%2").arg(kind).arg(again.Port()));
    SendWithShortcut();
    EXPECT_EQ(asked_, 1);
    EXPECT_EQ(again.Requests().size(), 2u);
}

TEST_P(SendWindow, TheAddressDialogIsTheRealOne)
{
    const QString kind = QLatin1String(GetParam());
    SignServer sign;
    // A fresh window, without the replacement for AskSignAddress that SetUp installed, so that the
    // real input dialog opens.
    form_ = ShowForm();
    form_->ShowError = [this](const QString& text) { errors_ << text; };
    form_->AnimateCheckBox->click();
    // Queued before the shortcut, as the modal dialog blocks until it is closed; the lambda runs
    // in the dialog's own event loop. Capturing by reference is fine because the sending is waited
    // for within this test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral("%1:127.0.0.1:%2").arg(kind).arg(sign.Port()));
        QTest::keyClick(field, Qt::Key_Return);
    });
    SendWithShortcut();
    EXPECT_EQ(errors_, QStringList());
    EXPECT_EQ(sign.Requests().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SendWindow, ::testing::Values("wled", "awtrix"),
                         [](const auto& info) { return std::string(info.param); });

class SendWindowFailures : public SignWindow, public ::testing::WithParamInterface<Failure> {};

TEST_P(SendWindowFailures, AnErrorBoxWithTheCommandLinesText)
{
    const FailingSign sign(GetParam());
    const QString address = QStringLiteral("wled:127.0.0.1:%1").arg(sign.port);
    address_ = address;
    // One second, to match the "within 1 s" in the table's Timeout case.
    form_->SignTimeoutMs = 1000;
    SendWithShortcut();
    // The same text as on the command line, without the leading "marquell: " and the newline, and
    // exactly one error for one failed sending.
    EXPECT_EQ(errors_, QStringList{QStringLiteral("sign %1: %2").arg(address, GetParam().reason)});
    EXPECT_TRUE(form_->SendToSignAction->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Window, SendWindowFailures, ::testing::ValuesIn(Failures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignWindow, APasswordAskedForIsKeptForTheSessionOnly)
{
    SignServer sign(Answer::Password);
    address_ = QStringLiteral("awtrix:127.0.0.1:%1").arg(sign.Port());
    int askedPassword = 0;
    // Replaces the refusal that SetUp installed and counts the questions. The count has to stay at
    // 1 over both sendings, the second using the password remembered from the first.
    form_->AskSignPassword = [&](const QString&) -> std::optional<QString> {
        ++askedPassword;
        return QString::fromLatin1(SignServer::Password);
    };
    SendWithShortcut();
    // The first sending takes at least three requests: one without the password, its repeat with
    // it, and the call that plays the file. Waiting for them, and then for the action, makes sure
    // the second sending does not start while the first still runs.
    ASSERT_TRUE(PumpUntil([&] { return sign.Requests().size() >= 3; }));
    ASSERT_TRUE(PumpUntil([this] { return form_->SendToSignAction->isEnabled(); }));
    SendWithShortcut();
    EXPECT_EQ(askedPassword, 1);
    EXPECT_EQ(errors_, QStringList());
    // Nothing of it in the settings file.
    QFile settings(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("marquell"), QStringLiteral("marquell")).fileName());
    // The file must exist, as the address was stored there; otherwise the check for the password
    // would have nothing to look at.
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains(SignServer::Password));
}

} // namespace
} // namespace app::testing
