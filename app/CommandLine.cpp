/*
 * Turns the program's arguments into a GIF file, a font list or a help or version text.
 * RunCommandLine parses them and answers help, version and font list first; otherwise ReadRequest
 * checks the options into a Request, which Render builds and saves. Rejected input leaves through
 * Fail as an exception, and the one catch in RunCommandLine prints it and returns the error
 * status. WantsCommandLine is a separate test on the full argument list.
 */
#include "app/CommandLine.h"

#include "app/MessageListFile.h"
#include "app/Names.h"
#include "app/SignBuild.h"

#include "gif/GIFImage.h"
#include "gif/Stream.h"
#include "render/MessageLine.h"

#include <QCommandLineParser>

#include <exception>

namespace app {
namespace {

constexpr int ExitError = 2;
constexpr int DefaultSize = 6;        // points, the window's size at start-up
constexpr int MaxSize = 999;          // what the size column holds
constexpr int MaxTextLength = 1000;   // what Edit holds

// The ranges and defaults in this text are typed by hand, so a change to a constant such as
// DefaultSize or MaxSize has to be repeated here.
const QString Usage = QStringLiteral(R"(Usage: marquell render [options] [LISTFILE|-] -o OUT.gif
       marquell render --list-fonts
       marquell                      (no arguments: opens the window)
Builds the animation of a list of messages for a scrolling LED sign and saves it as a looping
GIF, the same file the window's Save writes for the same messages and settings. No display needed.

LISTFILE holds one message per line in the columns of the window's message list (the text from
column 46); - reads the list from standard input. Without it, one message is built from the
single-message options. The first message is built, or every one in turn with --all.

Options:
  -o, --output FILE     the GIF file to write; replaced only once complete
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
  --list-fonts          print the fonts and their sizes as the window offers them
  -h, --help            print this help
  --version             print the version

Example:
  marquell render --width 8 --effect "Wipe left" --text "Open 9-17" -o sign.gif

Exit status: 0 when done, 2 on an error (nothing written, an existing OUT left as it was).
)");

// What the options ask for, checked.
struct Request {
    QString output;
    QString listFile;  // empty: the single message
    // Panel counts that no option sets keep the defaults of SignSettings.
    SignSettings sign;
    QString effect = EffectNames.first();
    QString font;      // empty: the first offered font
    int size = DefaultSize;
    QString style = StyleNames.first();
    QString text = StartText;
};

// Never returns, so callers go on without an else. The reason reaches the user after the prefix
// "marquell: ".
[[noreturn]] void Fail(const QString& reason)
{
    throw EInputError(reason.toStdString());
}

// The whole text must be a decimal number once outer spaces are trimmed. For the size, " 12 "
// gives 12, while "12pt", "0" and "1000" fail, the last with: --size: "1000" is not a point size
// from 1 to 999. A number too big for int fails the same way, since toInt clears ok.
int Number(const QCommandLineParser& parser, const QString& option, int min, int max, const QString& what)
{
    const QString text = parser.value(option);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < min || value > max)
        Fail(QStringLiteral("--%1: \"%2\" is not %3 from %4 to %5").arg(option, text, what).arg(min).arg(max));
    return value;
}

// The item of `names` that `name` stands for, letter case ignored, as the window's lists match.
QString Choose(const QStringList& names, const QString& name, const QString& option)
{
    const int index = render::FindName(names, name.trimmed());
    if (index < 0)
        Fail(QStringLiteral("--%1: unknown %1 \"%2\"; choose %3").arg(option, name, names.join(QStringLiteral(", "))));
    // Returns the spelling of the list, not the user's, so later steps see "Wipe left" even when
    // "wipe LEFT" was typed.
    return names[index];
}

// Stops at the first problem, so one run reports one error, before any list is read or frame
// drawn.
Request ReadRequest(const QCommandLineParser& parser, const QStringList& fonts)
{
    Request r;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        Fail(QStringLiteral("one list file at most, not \"%1\"").arg(positional.join(QStringLiteral("\", \""))));
    // value(0) is an empty string when no file is named, and that selects the single message from
    // here on.
    r.listFile = positional.value(0);
    if (!parser.isSet(QStringLiteral("output")))
        Fail(QStringLiteral("no output file named; add -o and a file name"));
    r.output = parser.value(QStringLiteral("output"));
    if (r.output.isEmpty())
        Fail(QStringLiteral("-o: the output file name is empty"));

    if (parser.isSet(QStringLiteral("width")))
        r.sign.widthPanels = Number(parser, QStringLiteral("width"), MinWidthPanels, MaxWidthPanels,
                                    QStringLiteral("a panel count"));
    if (parser.isSet(QStringLiteral("height")))
        r.sign.heightPanels = Number(parser, QStringLiteral("height"), MinHeightPanels, MaxHeightPanels,
                                     QStringLiteral("a panel count"));
    r.sign.render.delay = parser.isSet(QStringLiteral("delay"))
                              ? Number(parser, QStringLiteral("delay"), MinDelay, MaxDelay, QStringLiteral("a delay"))
                              : 5;
    r.sign.render.shift8 = parser.isSet(QStringLiteral("shift8"));
    // The option switches centring off, so its absence means true.
    r.sign.render.vertical = !parser.isSet(QStringLiteral("no-center"));
    r.sign.allMessages = parser.isSet(QStringLiteral("all"));
    // The file always holds the animation, as Save makes it.
    r.sign.render.animate = true;
    r.sign.render.effects = EffectNames;
    r.sign.render.styles = StyleNames;
    r.sign.render.fonts = fonts;

    // Options that a list file would leave without effect are refused instead of ignored. A "-"
    // for standard input counts as a list file too.
    for (const char* option : {"text", "effect", "font", "size", "style"})
        if (!r.listFile.isEmpty() && parser.isSet(QLatin1String(option)))
            Fail(QStringLiteral("--%1 is for a single message; it cannot go with the list file \"%2\"")
                     .arg(QLatin1String(option), r.listFile));
    if (parser.isSet(QStringLiteral("effect")))
        r.effect = Choose(EffectNames, parser.value(QStringLiteral("effect")), QStringLiteral("effect"));
    if (parser.isSet(QStringLiteral("style")))
        r.style = Choose(StyleNames, parser.value(QStringLiteral("style")), QStringLiteral("style"));
    if (parser.isSet(QStringLiteral("font"))) {
        // Checked before Choose, whose message would otherwise offer an empty list of choices.
        if (fonts.isEmpty())
            Fail(QStringLiteral("--font: no font is offered on this machine"));
        r.font = Choose(fonts, parser.value(QStringLiteral("font")), QStringLiteral("font"));
    } else {
        // Empty when no font is offered, as value(0) does not fail on an empty list.
        r.font = fonts.value(0);
    }
    if (parser.isSet(QStringLiteral("size")))
        r.size = Number(parser, QStringLiteral("size"), 1, MaxSize, QStringLiteral("a point size"));
    if (parser.isSet(QStringLiteral("text"))) {
        // An empty --text is accepted and replaces StartText. The length counts UTF-16 units, so a
        // character outside the basic plane, such as most emoji, counts as two.
        r.text = parser.value(QStringLiteral("text"));
        if (r.text.size() > MaxTextLength)
            Fail(QStringLiteral("--text: longer than %1 characters").arg(MaxTextLength));
    }
    return r;
}

// Prints one family per line: the name, a tab, then its sizes separated by spaces.
void ListFonts(const FontSource& fonts, QTextStream& out)
{
    for (const QString& family : fonts.InstalledOf(PreferredFonts))
        out << family << '\t' << fonts.Sizes(family).join(QLatin1Char(' ')) << '\n';
}

// Both kinds of input end up as message lines in sign.messages, so a single message takes the same
// way through BuildSign as a list does.
void Render(const Request& request, QTextStream& err)
{
    SignSettings sign = request.sign;
    if (request.listFile.isEmpty()) {
        // The line the window writes from its controls.
        sign.messages = {render::FormatMessageLine(request.effect, request.font, request.size, request.style,
                                                   request.text)};
    } else {
        MessageList list = ReadMessageList(request.listFile, sign.render.fonts);
        for (const QString& warning : list.warnings)
            err << "marquell: warning: " << warning << '\n';
        // Sends the warnings out before the build starts, so they do not wait in the stream until
        // it ends.
        err.flush();
        sign.messages = std::move(list.lines);
    }
    const std::unique_ptr<TGIFImage> image = BuildSign(sign);
    // Only EWriteError gets the file name put in front here; other errors go up to RunCommandLine
    // with their text unchanged.
    try {
        SaveSign(*image, request.output);
    } catch (const EWriteError& error) {
        Fail(QStringLiteral("%1: %2").arg(request.output, QString::fromUtf8(error.what())));
    }
}

} // namespace

// Expects the program's name at index 0 and looks at the next argument alone. Without one,
// value(1) is empty and the answer is false; "--list-fonts" without "render" before it also gives
// false.
bool WantsCommandLine(const QStringList& programArguments)
{
    const QString first = programArguments.value(1);
    return first == QStringLiteral("render") || first == QStringLiteral("--help") || first == QStringLiteral("-h") ||
           first == QStringLiteral("--version");
}

// The arguments must come without the program's name and without "render": either would count as a
// positional argument and be taken for the list file.
int RunCommandLine(const QStringList& arguments, const FontSource& fonts, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    // An option with a third string takes a value; the others are plain switches. Help and version
    // are declared as ordinary options, so the code below answers them and writes to the given
    // stream.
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
        {QStringLiteral("list-fonts"), QString()},
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
        {QStringLiteral("version"), QString()},
    });
    try {
        // The parser takes the program's name first.
        if (!parser.parse(QStringList{QStringLiteral("marquell")} + arguments))
            Fail(parser.errorText());
        // These three come before ReadRequest, which would insist on an output file. If several
        // are given, the first one tested wins: --help with --list-fonts prints only the help.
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
        // ReadRequest gets the same families that ListFonts prints, so each name listed there is
        // one that --font accepts.
        Render(ReadRequest(parser, fonts.InstalledOf(PreferredFonts)), err);
        return 0;
    } catch (const std::exception& error) {
        err << "marquell: " << QString::fromUtf8(error.what()) << '\n';
        return ExitError;
    }
}

} // namespace app
