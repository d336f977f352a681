#include "cli/CommandLine.h"

#include "sign/MessageListFile.h"
#include "sign/Names.h"
#include "sign/SignBuild.h"
#include "sign/SignOutput.h"

#include "cli/StandardOutput.h"

#include "gif/GIFImage.h"
#include "render/MessageLine.h"

#include <QCommandLineParser>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace cli {
namespace {

constexpr int ExitError = 2;
constexpr int MaxSize = 999;  // points: what the size column holds

const QString Usage = QStringLiteral(R"(Usage: marquell render [options] [LISTFILE|-] -o OUT.gif|OUT.h|OUT.bin|-
       marquell render --batch JOBFILE|-
       marquell render --list-fonts
       marquell                      (no arguments: opens the window)
Builds the animation of a list of messages for a scrolling LED sign and saves it as a looping
GIF, the same file the window's Save writes for the same messages and settings. No display needed.

LISTFILE holds one message per line in the columns of the window's message list (the text from
column 46); - reads the list from standard input. Without it, one message is built from the
single-message options. The first message is built, or every one in turn with --all.

Options:
  -o, --output FILE     the file to write, replaced only once complete; - writes to
                        standard output
  --format FORMAT       gif, c (a C header of the frames as bits) or raw (the bits with a
                        small header); default from FILE: .h gives c, .bin raw, else gif
  --c-name PREFIX       the prefix of the C header's names (default marquell)
  --optimize            a smaller GIF: each frame after the first holds only what changed
  --width N             panels across, 1 to 20 (default 4)
  --height N            panels down, 1 to 5 (default 1)
  --delay N             hundredths of a second per step, 1 to 50 (default 5)
  --shift8              move the text 8 pixels per step
  --no-center           do not centre the text vertically
  --all                 build every message of the list, one after another
  --text TEXT           the message text (single message; at most 1000 characters)
  --effect NAME         Rotate (default), Hold, Flash, Wipe left, Wipe right, Wipe up,
                        Wipe down, Roll left, Roll right, Roll up or Roll down
  --font NAME           one of the fonts of --list-fonts (default: the first)
  --size N              point size, 1 to 999 (default 6)
  --style NAME          Regular (default), Italic, Bold or Bold Italic
  --colour COLOUR       the sign's colour: White (default), Red, Amber, Green, Blue or #RRGGBB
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
for a batch, 2 when any job failed.
With -o - nothing but the file goes to standard output, and nothing at all on an error.
)");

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
        Fail(QStringLiteral("--%1: \"%2\" is not %3 from %4 to %5").arg(option, text, what).arg(min).arg(max));
    return value;
}

// The position in `names` of the item `name` stands for, letter case ignored, as the window's
// lists match.
int Choose(const QStringList& names, const QString& name, const QString& option)
{
    const int index = render::FindName(names, name.trimmed());
    if (index < 0)
        Fail(QStringLiteral("--%1: unknown %1 \"%2\"; choose %3").arg(option, name, names.join(QStringLiteral(", "))));
    return index;
}

// The sign's colour: one of the window's named colours, letter case ignored, or #RRGGBB.
surface::Color ReadColour(const QString& text)
{
    for (const sign::SignColourName& colour : sign::SignColours)
        if (text.trimmed().compare(QLatin1String(colour.name), Qt::CaseInsensitive) == 0)
            return colour.color;
    bool ok = text.size() == 7 && text.startsWith(QLatin1Char('#'));
    const uint rgb = ok ? text.mid(1).toUInt(&ok, 16) : 0;
    if (!ok)
        Fail(QStringLiteral("--colour: \"%1\" is no colour; choose White, Red, Amber, Green, Blue or #RRGGBB")
                 .arg(text));
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
}

// The sign's settings of the options, for the animation that Save writes.
sign::SignSettings ReadSignOptions(const QCommandLineParser& parser)
{
    sign::SignSettings sign;
    if (parser.isSet(QStringLiteral("width")))
        sign.widthPanels = Number(parser, QStringLiteral("width"), sign::MinWidthPanels, sign::MaxWidthPanels,
                                  QStringLiteral("a panel count"));
    if (parser.isSet(QStringLiteral("height")))
        sign.heightPanels = Number(parser, QStringLiteral("height"), sign::MinHeightPanels, sign::MaxHeightPanels,
                                   QStringLiteral("a panel count"));
    if (parser.isSet(QStringLiteral("delay")))
        sign.render.delay = Number(parser, QStringLiteral("delay"), sign::MinDelay, sign::MaxDelay, QStringLiteral("a delay"));
    sign.render.shift8 = parser.isSet(QStringLiteral("shift8"));
    sign.render.vertical = !parser.isSet(QStringLiteral("no-center"));
    sign.allMessages = parser.isSet(QStringLiteral("all"));
    sign.render.animate = true;
    return sign;
}

// The message the window makes from its controls, with its start-up values where no option is given.
render::Message ReadSingleMessage(const QCommandLineParser& parser, const QStringList& fonts)
{
    render::Message message;
    if (parser.isSet(QStringLiteral("effect")))
        message.effect = Choose(render::EffectNames, parser.value(QStringLiteral("effect")), QStringLiteral("effect"));
    if (parser.isSet(QStringLiteral("style")))
        message.style = Choose(render::StyleNames, parser.value(QStringLiteral("style")), QStringLiteral("style"));
    message.font = fonts.value(0);
    if (parser.isSet(QStringLiteral("font"))) {
        if (fonts.isEmpty())
            Fail(QStringLiteral("--font: no font is offered on this machine"));
        message.font = fonts[Choose(fonts, parser.value(QStringLiteral("font")), QStringLiteral("font"))];
    }
    message.points = parser.isSet(QStringLiteral("size"))
                         ? Number(parser, QStringLiteral("size"), 1, MaxSize, QStringLiteral("a point size"))
                         : sign::StartSize;
    message.text = parser.isSet(QStringLiteral("text")) ? parser.value(QStringLiteral("text")) : sign::StartText;
    if (message.text.size() > sign::MaxTextLength)
        Fail(QStringLiteral("--text: longer than %1 characters").arg(sign::MaxTextLength));
    return message;
}

// The format, from --format or the output's name, and the options that go with it.
sign::OutputOptions ReadOutputOptions(const QCommandLineParser& parser, const QString& output)
{
    sign::OutputOptions options;
    options.format = sign::FormatOfFileName(output);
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
        options.signColor = ReadColour(parser.value(QStringLiteral("colour")));
    return options;
}

// Builds the messages of the list file, or the single message, and saves the animation.
// Warnings go to err, after "marquell: " and where.
void Render(const QCommandLineParser& parser, const QStringList& fonts, QTextStream& err, const QString& where = {})
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        Fail(QStringLiteral("one list file at most, not \"%1\"").arg(positional.join(QStringLiteral("\", \""))));
    const QString listFile = positional.value(0);
    if (!parser.isSet(QStringLiteral("output")))
        Fail(QStringLiteral("no output file named; add -o and a file name"));
    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty())
        Fail(QStringLiteral("-o: the output file name is empty"));
    for (const char* option : {"text", "effect", "font", "size", "style"})
        if (!listFile.isEmpty() && parser.isSet(QLatin1String(option)))
            Fail(QStringLiteral("--%1 is for a single message; it cannot go with the list file \"%2\"")
                     .arg(QLatin1String(option), listFile));

    sign::OutputOptions options = ReadOutputOptions(parser, output);
    sign::SignSettings sign = ReadSignOptions(parser);
    if (listFile.isEmpty()) {
        sign.messages = {ReadSingleMessage(parser, fonts)};
    } else {
        sign::MessageList list = sign::ReadMessageList(listFile, fonts);
        for (const QString& warning : list.warnings)
            err << "marquell: " << where << "warning: " << warning << '\n';
        err.flush();
        for (const QString& line : list.lines)
            sign.messages.push_back(render::ReadMessage(line, fonts));
    }
    options.description = sign::DescribeSign(sign);
    const std::unique_ptr<gif::TGIFImage> image = sign::BuildSign(sign);
    if (output == QStringLiteral("-")) {
        // Whole or not at all: a failure part way leaves standard output empty.
        gif::MemoryStream bytes;
        sign::WriteSign(*image, bytes, options);
        WriteStandardOutput(bytes.Bytes());
        return;
    }
    // A failed save says which file and why (FileError).
    sign::SaveSign(*image, output, options);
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
        Fail(QStringLiteral("--batch: cannot read %1: %2").arg(path, file.errorString()));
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
    const QString where = QStringLiteral("line %1: ").arg(job.line);
    QTextStream err(&job.report);
    try {
        QCommandLineParser parser;
        AddOptions(parser);
        if (!parser.parse(QStringList{QStringLiteral("marquell")} + job.arguments))
            Fail(parser.errorText());
        for (const char* option : {"batch", "list-fonts", "help", "version"})
            if (parser.isSet(QLatin1String(option)))
                Fail(QStringLiteral("--%1 is no job; a job renders one file").arg(QLatin1String(option)));
        if (parser.positionalArguments().contains(QStringLiteral("-")))
            Fail(QStringLiteral("a job reads no list from standard input"));
        Render(parser, fonts, err, where);
    } catch (const std::exception& error) {
        err << "marquell: " << where << QString::fromUtf8(error.what()) << '\n';
        job.failed = true;
    }
    err.flush();
}

// The jobs of the file, on as many threads as the machine has cores; their reports in line order.
int RunBatch(const QCommandLineParser& parser, const QStringList& fonts, QTextStream& err)
{
    if (parser.optionNames().size() != 1 || !parser.positionalArguments().isEmpty())
        Fail(QStringLiteral("--batch goes alone; each job gives its own options"));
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
            out << Usage;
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
    } catch (const std::exception& error) {
        err << "marquell: " << QString::fromUtf8(error.what()) << '\n';
        return ExitError;
    }
}

} // namespace cli
