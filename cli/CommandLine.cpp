#include "cli/CommandLine.h"

#include "sign/BuildMemory.h"
#include "sign/list/MessageListFile.h"
#include "sign/list/InputError.h"
#include "sign/list/ListFile.h"
#include "sign/list/MessageCheck.h"
#include "sign/list/Printable.h"
#include "sign/list/Utf8.h"
#include "sign/MissingCharacters.h"
#include "sign/Names.h"
#include "sign/SignBuild.h"
#include "sign/device/SignProfiles.h"
#include "sign/device/SignSender.h"
#include "sign/device/SignStats.h"
#include "sign/SignOutput.h"

#include "cli/StandardOutput.h"

#include "gif/GIFImage.h"
#include "render/MessageLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace cli {
namespace {

constexpr int ExitError = 2;

// Translated in the context "cli", as every text of the command line.
const char* const Usage = QT_TRANSLATE_NOOP("cli",
                                            R"(Usage: marquell render [options] [LISTFILE|-] -o OUT.gif|OUT.h|OUT.bin|-
       marquell render --batch JOBFILE|-
       marquell render --list-fonts
       marquell [LISTFILE]           (opens the window, with the list when one is named)
Builds the animation of a list of messages for a scrolling LED sign and saves it as a looping
GIF, the same file the window's Save writes for the same messages and settings. No display needed.

LISTFILE is a list the window saved ("marquell-list N" first: the messages and the sign's
settings, which the options below override) or a plain list, one message per line in the columns
of the window's message list (the text from column 46); - reads the list from standard input.
Without it, one message is built from the single-message options. The first message is built,
or every one in turn with --all or the list's "all-messages yes".

Options:
  -o, --output FILE     the file to write, replaced only once complete; - writes to
                        standard output
  --format FORMAT       gif, c (a C header of the frames as bits) or raw (the bits with a
                        small header); default from FILE: .h gives c, .bin raw, else gif
  --c-name PREFIX       the prefix of the C header's names (default marquell)
  --optimize            a smaller GIF: each frame after the first holds only what changed
  --width N             panels across, 1 to 20 (default 4, or the list's)
  --height N            panels down, 1 to 5 (default 1, or the list's)
  --delay N             hundredths of a second per step, 1 to 50 (default 5, or the list's)
  --shift8              move the text 8 pixels per step
  --no-center           do not centre the text vertically
  --all                 build every message of the list, one after another
  --text TEXT           the message text (single message; at most 1000 characters)
  --effect NAME         Rotate (default), Hold, Flash, Wipe left, Wipe right, Wipe up,
                        Wipe down, Roll left, Roll right, Roll up or Roll down
  --font NAME           one of the fonts of --list-fonts (default: the first)
  --size N              point size, 1 to 999 (default 6)
  --style NAME          Regular (default), Italic, Bold or Bold Italic
  --colour COLOUR       the sign's colour: White (default, or the list's), Red, Amber, Green,
                        Blue or #RRGGBB
  --stats               print what the sign gets on standard error:
                        "frames N, duration S s, bytes B"
  --profile NAME        warn on standard error when the file breaks a limit of the sign:
                        "AWTRIX 3", "WLED matrix", "HUB75 64x32", "MAX7219 4-in-1" or one of
                        the user's (~/.config/marquell/profiles.ini, see the manual page);
                        default: the list's
  --send SIGN           after writing the file, send it to wled:HOST[:PORT] or
                        awtrix:HOST[:PORT] and have the sign play it
  --send-name NAME      its name on the sign (default: the output file's base name);
                        letters, digits, - and _, at most 24
  --timeout SECONDS     for each request to the sign, 1 to 600 (default 10)
  --password-file FILE  the sign's web password, sent only when the sign asks for one
                        (else from the environment variable MARQUELL_SIGN_PASSWORD)
  --batch FILE          render every job of FILE (- reads standard input), see Batches
  --list-fonts          print the fonts and their sizes as the window offers them
  -h, --help            print this help
  --version             print the version

Example:
  marquell render --width 8 --effect "Wipe left" --text "Open 9-17" -o sign.gif
  marquell render --text "Hi" --c-name hello -o hello.h

Batches: each line of JOBFILE is one job, the options and list file of one run split at
blanks ("..." keeps blanks inside a word), with its own -o; empty lines and lines that start
with # are passed over. The jobs are checked as single runs are, run in parallel on
every core, and a job that fails says why on a line of its own, "marquell: line N: ...", N
being its line in JOBFILE, while the others go on. A job reads no list from standard input.

Exit status: 0 when done, 2 on an error (nothing written, an existing OUT left as it was);
for a batch, 2 when any job failed. A failed sending also exits with 2; the file
written stays.
With -o - nothing but the file goes to standard output, and nothing at all on an error.
)");

// What stays when a build is refused or runs out of memory: an existing output file as it was.
const QString NothingWritten = QStringLiteral("Nothing is written");

[[noreturn]] void Fail(const QString& reason)
{
    throw sign::InputError(reason.toStdString());
}

int Number(const QCommandLineParser& parser, const QString& option, int min, int max, const QString& what)
{
    const QString text = parser.value(option);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < min || value > max)
        Fail(QCoreApplication::translate("cli", "--%1: \"%2\" is not %3 from %4 to %5")
                 .arg(option, sign::Excerpt(text), what, QString::number(min), QString::number(max)));
    return value;
}

// The item of `names` that `name` stands for, letter case ignored, as the window's lists match.
QString Choose(const QStringList& names, const QString& name, const QString& option)
{
    const int index = render::FindName(names, name.trimmed());
    if (index < 0)
        Fail(QCoreApplication::translate("cli", "--%1: unknown %1 \"%2\"; choose %3")
                 .arg(option, sign::Excerpt(name), names.join(QStringLiteral(", "))));
    return names[index];
}

// The sign's colour: one of the window's named colours, letter case ignored, or #RRGGBB.
surface::Color ReadColor(const QString& text)
{
    const std::optional<surface::Color> colour = sign::ReadColor(text);
    if (!colour)
        Fail(QCoreApplication::translate(
                 "cli", "--colour: \"%1\" is no colour; choose White, Red, Amber, Green, Blue or #RRGGBB")
                 .arg(sign::Excerpt(text)));
    return *colour;
}

// The sign's settings: a list's, or the window's at start-up, with the options over them; for the
// animation that Save writes.
sign::SignSettings ReadSignOptions(const QCommandLineParser& parser, const sign::ListSettings& list)
{
    sign::SignSettings sign;
    sign.widthPanels = list.widthPanels;
    sign.heightPanels = list.heightPanels;
    sign.render.delay = list.delay;
    if (parser.isSet(QStringLiteral("width")))
        sign.widthPanels = Number(parser, QStringLiteral("width"), sign::MinWidthPanels, sign::MaxWidthPanels,
                                  QCoreApplication::translate("cli", "a panel count"));
    if (parser.isSet(QStringLiteral("height")))
        sign.heightPanels = Number(parser, QStringLiteral("height"), sign::MinHeightPanels, sign::MaxHeightPanels,
                                   QCoreApplication::translate("cli", "a panel count"));
    if (parser.isSet(QStringLiteral("delay")))
        sign.render.delay = Number(parser, QStringLiteral("delay"), sign::MinDelay, sign::MaxDelay,
                                   QCoreApplication::translate("cli", "a delay"));
    sign.render.shift8 = list.shift8 || parser.isSet(QStringLiteral("shift8"));
    sign.render.vertical = list.vertical && !parser.isSet(QStringLiteral("no-center"));
    sign.allMessages = list.allMessages || parser.isSet(QStringLiteral("all"));
    sign.render.animate = true;
    return sign;
}

// The line the window writes from its controls, with its start-up values where no option is given.
render::Message ReadSingleMessage(const QCommandLineParser& parser, const QStringList& fonts)
{
    const QString effect = parser.isSet(QStringLiteral("effect"))
                               ? Choose(render::EffectNames, parser.value(QStringLiteral("effect")), QStringLiteral("effect"))
                               : render::EffectNames.first();
    const QString style = parser.isSet(QStringLiteral("style"))
                              ? Choose(render::StyleNames, parser.value(QStringLiteral("style")), QStringLiteral("style"))
                              : render::StyleNames.first();
    QString font = fonts.value(0);
    if (parser.isSet(QStringLiteral("font"))) {
        if (fonts.isEmpty())
            Fail(QCoreApplication::translate("cli", "--font: no font is offered on this machine"));
        font = Choose(fonts, parser.value(QStringLiteral("font")), QStringLiteral("font"));
    }
    const int size = parser.isSet(QStringLiteral("size"))
        ? Number(parser, QStringLiteral("size"), sign::MinSize, sign::MaxSize,
                 QCoreApplication::translate("cli", "a point size"))
        : sign::StartSize;
    const QString text = parser.isSet(QStringLiteral("text")) ? parser.value(QStringLiteral("text")) : sign::StartText;
    const sign::ListMessage message{effect, font, size, style, text};
    sign::CheckMessage(message, QStringLiteral("--text"));
    return sign::RenderMessage(message);
}

// The sending that --send asks for, with its name, time limit and password.
std::optional<sign::SendRequest> ReadSendOptions(const QCommandLineParser& parser, const QString& output)
{
    for (const char* option : {"send-name", "timeout", "password-file"})
        if (parser.isSet(QLatin1String(option)) && !parser.isSet(QStringLiteral("send")))
            Fail(QStringLiteral("--%1 goes with --send").arg(QLatin1String(option)));
    if (!parser.isSet(QStringLiteral("send")))
        return std::nullopt;
    sign::SendRequest request;
    try {
        request.sign = sign::ReadSignAddress(parser.value(QStringLiteral("send")));
    } catch (const sign::InputError& error) {
        Fail(QStringLiteral("--send: %1").arg(QString::fromUtf8(error.what())));
    }
    request.file = output;
    request.name = sign::CheckSendName(parser.isSet(QStringLiteral("send-name"))
                                           ? parser.value(QStringLiteral("send-name"))
                                           : QFileInfo(output).completeBaseName());
    if (parser.isSet(QStringLiteral("timeout")))
        request.timeoutMs = Number(parser, QStringLiteral("timeout"), 1, 600, QStringLiteral("a number of seconds")) * 1000;
    if (parser.isSet(QStringLiteral("password-file"))) {
        QFile file(parser.value(QStringLiteral("password-file")));
        if (!file.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("--password-file: %1: %2").arg(file.fileName(), file.errorString()));
        // The first line; a file written by an editor ends in a line break.
        request.password = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    } else if (const QString password = QProcessEnvironment::systemEnvironment().value(QStringLiteral("MARQUELL_SIGN_PASSWORD"));
               !password.isEmpty()) {
        request.password = password;
    }
    return request;
}

// The format, from --format or the output's name, and the options that go with it; the sign's
// colour from --colour, else the list's.
sign::OutputOptions ReadOutputOptions(const QCommandLineParser& parser, const QString& output,
                                      const sign::SignSettings& settings, surface::Color listColor)
{
    sign::OutputOptions options = sign::OutputOptionsFor(output, settings, listColor);
    if (parser.isSet(QStringLiteral("format"))) {
        const QString name = parser.value(QStringLiteral("format"));
        const std::optional<sign::OutputFormat> format = sign::FormatNamed(name);
        if (!format)
            Fail(QStringLiteral("--format: unknown format \"%1\"; choose gif, c or raw").arg(name));
        options.format = *format;
    }
    if (parser.isSet(QStringLiteral("c-name"))) {
        if (options.format != sign::OutputFormat::CHeader)
            Fail(QStringLiteral("--c-name names the arrays of a C header; it goes with --format c or an output "
                                "ending in .h"));
        options.cName = parser.value(QStringLiteral("c-name"));
        if (const QString refusal = sign::CNameRefusal(options.cName); !refusal.isEmpty())
            Fail(QStringLiteral("--c-name: ") + refusal);
    }
    options.optimize = parser.isSet(QStringLiteral("optimize"));
    if (options.optimize && options.format != sign::OutputFormat::Gif)
        Fail(QStringLiteral("--optimize makes a smaller GIF; it does not go with --format c or raw"));
    if (parser.isSet(QStringLiteral("colour")))
        options.signColor = ReadColor(parser.value(QStringLiteral("colour")));
    return options;
}

// Builds the messages of the list file, or the single message, saves the animation and sends it.
// Warnings go to err, after "marquell: " and where.
void Render(const QCommandLineParser& parser, const QStringList& fonts, QTextStream& err, const QString& where = {})
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        Fail(QCoreApplication::translate("cli", "one list file at most, not \"%1\"")
                 .arg(positional.join(QStringLiteral("\", \""))));
    const QString listFile = positional.value(0);
    if (!parser.isSet(QStringLiteral("output")))
        Fail(QCoreApplication::translate("cli", "no output file named; add -o and a file name"));
    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty())
        Fail(QCoreApplication::translate("cli", "-o: the output file name is empty"));
    for (const char* option : {"text", "effect", "font", "size", "style"})
        if (!listFile.isEmpty() && parser.isSet(QLatin1String(option)))
            Fail(QCoreApplication::translate("cli",
                                             "--%1 is for a single message; it cannot go with the list file \"%2\"")
                     .arg(QLatin1String(option), listFile));

    std::vector<sign::SignProfile> profiles;
    const sign::SignProfile* profile = nullptr;
    if (parser.isSet(QStringLiteral("profile"))) {
        profiles = sign::AllProfiles();
        profile = sign::FindProfile(profiles, parser.value(QStringLiteral("profile")));
        if (!profile) {
            QStringList names;
            for (const sign::SignProfile& known : profiles)
                names << QLatin1Char('"') + known.name + QLatin1Char('"');
            Fail(QStringLiteral("--profile: unknown profile \"%1\"; choose %2")
                     .arg(parser.value(QStringLiteral("profile")), names.join(QStringLiteral(", "))));
        }
    }

    sign::SignList list;
    if (!listFile.isEmpty()) {
        list = sign::ReadList(listFile, fonts);
        // The list's profile, unless --profile names one; one this machine does not know only warns.
        if (!profile && !list.settings.profile.isEmpty()) {
            profiles = sign::AllProfiles();
            profile = sign::FindProfile(profiles, list.settings.profile);
            if (const QString warning = sign::UnknownProfileWarning(list, profiles); !warning.isEmpty())
                list.warnings.append(warning);
        }
        for (const QString& warning : list.warnings)
            err << "marquell: " << where
                << QCoreApplication::translate("cli", "warning: %1").arg(sign::Printable(warning)) << '\n';
        err.flush();
    }
    sign::SignSettings sign = ReadSignOptions(parser, list.settings);
    if (listFile.isEmpty())
        sign.messages = {ReadSingleMessage(parser, fonts)};
    // A font that is not offered draws with the first, as in the window (the reader warned).
    for (sign::ListMessage m : list.messages) {
        if (!fonts.isEmpty() && !fonts.contains(m.font))
            m.font = fonts.first();
        sign.messages.push_back(sign::RenderMessage(m));
    }
    const sign::OutputOptions options = ReadOutputOptions(parser, output, sign, list.settings.color);
    // Everything the sending needs is checked before anything is built or written, and the
    // window's memory estimate before anything is drawn; a failed save says which file and why
    // (FileError).
    if (parser.isSet(QStringLiteral("send")) && output == QStringLiteral("-"))
        Fail(QStringLiteral("--send sends the file written; it does not go with -o -"));
    const std::optional<sign::SendRequest> send = ReadSendOptions(parser, output);
    const sign::BuildSize size = sign::MeasureBuild(sign);
    sign::CheckBuildMemory(size, sign::AvailableMemory(), NothingWritten);
    std::unique_ptr<gif::TGIFImage> image;
    uint64_t written = 0;
    try {
        image = sign::BuildSign(sign);
        if (output == QStringLiteral("-")) {
            // Whole or not at all: a failure part way leaves standard output empty.
            gif::MemoryStream bytes;
            sign::WriteSign(*image, bytes, options);
            WriteStandardOutput(bytes.Bytes());
            written = bytes.Bytes().size();
        } else {
            sign::SaveSign(*image, output, options);
            written = uint64_t(QFileInfo(output).size());
        }
    } catch (const std::bad_alloc&) {
        throw sign::OutOfMemory(size, NothingWritten);
    }
    // The file is written with boxes for them, as the window builds it.
    if (const QString missing = sign::MissingCharactersText(sign::MissingInBuild(sign)); !missing.isEmpty()) {
        err << "marquell: " << where << "warning: " << missing << '\n';
        err.flush();
    }

    if (parser.isSet(QStringLiteral("stats")) || profile) {
        sign::SignStats stats = sign::MeasureSign(*image, options.signColor);
        // What was written, whatever its format.
        stats.bytes = written;
        if (parser.isSet(QStringLiteral("stats")))
            err << sign::FormatStats(stats) << '\n';
        for (const QString& warning : sign::CheckLimits(stats, profile))
            err << "marquell: " << where << "warning: " << warning << '\n';
        err.flush();
    }
    if (send)
        sign::SendAndWait(*send);
}

void ListFonts(const sign::FontSource& fonts, QTextStream& out)
{
    for (const QString& family : fonts.Offered(sign::PreferredFonts))
        out << family << '\t' << fonts.Sizes(family).join(QLatin1Char(' ')) << '\n';
}

void AddOptions(QCommandLineParser& parser)
{
    parser.addOptions({
        {{QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("file")},
        {QStringLiteral("width"), QString(), QStringLiteral("panels")},
        {QStringLiteral("height"), QString(), QStringLiteral("panels")},
        {QStringLiteral("delay"), QString(), QStringLiteral("hundredths")},
        {QStringLiteral("shift8"), QString()},
        {QStringLiteral("no-center"), QString()},
        {QStringLiteral("all"), QString()},
        {QStringLiteral("text"), QString(), QStringLiteral("text")},
        {QStringLiteral("effect"), QString(), QStringLiteral("name")},
        {QStringLiteral("font"), QString(), QStringLiteral("name")},
        {QStringLiteral("size"), QString(), QStringLiteral("points")},
        {QStringLiteral("style"), QString(), QStringLiteral("name")},
        {QStringLiteral("colour"), QString(), QStringLiteral("colour")},
        {QStringLiteral("batch"), QString(), QStringLiteral("file")},
        {QStringLiteral("stats"), QString()},
        {QStringLiteral("profile"), QString(), QStringLiteral("name")},
        {QStringLiteral("send"), QString(), QStringLiteral("sign")},
        {QStringLiteral("send-name"), QString(), QStringLiteral("name")},
        {QStringLiteral("timeout"), QString(), QStringLiteral("seconds")},
        {QStringLiteral("password-file"), QString(), QStringLiteral("file")},
        {QStringLiteral("format"), QString(), QStringLiteral("format")},
        {QStringLiteral("c-name"), QString(), QStringLiteral("prefix")},
        {QStringLiteral("optimize"), QString()},
        {QStringLiteral("list-fonts"), QString()},
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
        {QStringLiteral("version"), QString()},
    });
}

// One line of a batch: its words, and what its run reported.
struct Job {
    int line = 0;  // 1-based, in the job file
    QStringList arguments;
    QString report;
    bool failed = false;
};

std::vector<Job> ReadJobs(const QString& path)
{
    QFile file;
    const bool open = path == QStringLiteral("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                  : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    const QByteArray bytes = open ? file.readAll() : QByteArray();
    if (!open || file.error() != QFileDevice::NoError)
        Fail(QCoreApplication::translate("cli", "--batch: cannot read %1: %2").arg(path, file.errorString()));
    std::vector<Job> jobs;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            jobs.push_back({int(i + 1), QProcess::splitCommand(line), {}, false});
    }
    return jobs;
}

// Runs one job as a single run of its words would, except for what only a whole run does.
void RunJob(Job& job, const QStringList& fonts)
{
    const QString where = QCoreApplication::translate("cli", "line %1: ").arg(job.line);
    QTextStream err(&job.report);
    try {
        QCommandLineParser parser;
        AddOptions(parser);
        if (!parser.parse(QStringList{QStringLiteral("marquell")} + job.arguments))
            Fail(parser.errorText());
        for (const char* option : {"batch", "list-fonts", "help", "version"})
            if (parser.isSet(QLatin1String(option)))
                Fail(QCoreApplication::translate("cli", "--%1 is no job; a job renders one file")
                         .arg(QLatin1String(option)));
        if (parser.positionalArguments().contains(QStringLiteral("-")))
            Fail(QCoreApplication::translate("cli", "a job reads no list from standard input"));
        Render(parser, fonts, err, where);
    } catch (const std::exception& error) {
        err << "marquell: " << where << sign::Printable(QString::fromUtf8(error.what())) << '\n';
        job.failed = true;
    }
    err.flush();
}

// The jobs of the file, on as many threads as the machine has cores; their reports in line order.
int RunBatch(const QCommandLineParser& parser, const QStringList& fonts, QTextStream& err)
{
    if (parser.optionNames().size() != 1 || !parser.positionalArguments().isEmpty())
        Fail(QCoreApplication::translate("cli", "--batch goes alone; each job gives its own options"));
    std::vector<Job> jobs = ReadJobs(parser.value(QStringLiteral("batch")));
    std::atomic<size_t> next = 0;
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++)
            RunJob(jobs[i], fonts);
    };
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::max<size_t>(jobs.size(), 1));
    {
        std::vector<std::jthread> helpers;
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    bool failed = false;
    for (const Job& job : jobs) {
        err << job.report;
        failed = failed || job.failed;
    }
    return failed ? ExitError : 0;
}

} // namespace

QStringList DecodeArguments(int argc, const char* const argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(sign::DecodeUtf8(QByteArrayView(argv[i]), QStringLiteral("argument %1").arg(i)));
    return arguments;
}

bool WantsCommandLine(const QStringList& programArguments)
{
    const QString first = programArguments.value(1);
    return first == QStringLiteral("render") || first == QStringLiteral("--help") || first == QStringLiteral("-h") ||
           first == QStringLiteral("--version");
}

int RunCommandLine(const QStringList& arguments, const sign::FontSource& fonts, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    AddOptions(parser);
    try {
        // The parser takes the program's name first.
        if (!parser.parse(QStringList{QStringLiteral("marquell")} + arguments))
            Fail(parser.errorText());
        if (parser.isSet(QStringLiteral("help"))) {
            out << QCoreApplication::translate("cli", Usage);
            return 0;
        }
        if (parser.isSet(QStringLiteral("version"))) {
            out << "marquell " << MARQUELL_VERSION << '\n';
            return 0;
        }
        if (parser.isSet(QStringLiteral("list-fonts"))) {
            ListFonts(fonts, out);
            return 0;
        }
        if (parser.isSet(QStringLiteral("batch")))
            return RunBatch(parser, fonts.Offered(sign::PreferredFonts), err);
        Render(parser, fonts.Offered(sign::PreferredFonts), err);
        return 0;
    } catch (const std::bad_alloc&) {
        err << "marquell: ran out of memory before the build. " << NothingWritten << ".\n";
        return ExitError;
    } catch (const std::exception& error) {
        err << "marquell: " << sign::Printable(QString::fromUtf8(error.what())) << '\n';
        return ExitError;
    }
}

} // namespace cli
