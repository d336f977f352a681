#include "cli/CommandLine.h"

#include "sign/InputError.h"
#include "sign/ListFile.h"
#include "sign/MessageCheck.h"
#include "sign/Printable.h"
#include "sign/Utf8.h"
#include "sign/Names.h"
#include "sign/SignBuild.h"

#include "gif/GIFImage.h"
#include "render/MessageLine.h"

#include <QCommandLineParser>

#include <exception>

namespace cli {
namespace {

constexpr int ExitError = 2;

const QString Usage = QStringLiteral(R"(Usage: marquell render [options] [LISTFILE|-] -o OUT.gif
       marquell render --list-fonts
       marquell [LISTFILE]           (opens the window, with the list when one is named)
Builds the animation of a list of messages for a scrolling LED sign and saves it as a looping
GIF, the same file the window's Save writes for the same messages and settings. No display needed.

LISTFILE is a list the window saved ("marquell-list 1" first: the messages and the sign's
settings, which the options below override) or a plain list, one message per line in the columns
of the window's message list (the text from column 46); - reads the list from standard input.
Without it, one message is built from the single-message options. The first message is built,
or every one in turn with --all or the list's "all-messages yes".

Options:
  -o, --output FILE     the GIF file to write; replaced only once complete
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
  --list-fonts          print the fonts and their sizes as the window offers them
  -h, --help            print this help
  --version             print the version

Example:
  marquell render --width 8 --effect "Wipe left" --text "Open 9-17" -o sign.gif

Exit status: 0 when done, 2 on an error (nothing written, an existing OUT left as it was).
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
        Fail(QStringLiteral("--%1: \"%2\" is not %3 from %4 to %5")
                 .arg(option, sign::Excerpt(text), what, QString::number(min), QString::number(max)));
    return value;
}

// The item of `names` that `name` stands for, letter case ignored, as the window's lists match.
QString Choose(const QStringList& names, const QString& name, const QString& option)
{
    const int index = render::FindName(names, name.trimmed());
    if (index < 0)
        Fail(QStringLiteral("--%1: unknown %1 \"%2\"; choose %3")
                 .arg(option, sign::Excerpt(name), names.join(QStringLiteral(", "))));
    return names[index];
}

// The sign's colour: one of the window's named colours, letter case ignored, or #RRGGBB.
surface::Color ReadColour(const QString& text)
{
    const std::optional<surface::Color> colour = sign::ReadColour(text);
    if (!colour)
        Fail(QStringLiteral("--colour: \"%1\" is no colour; choose White, Red, Amber, Green, Blue or #RRGGBB")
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
                                  QStringLiteral("a panel count"));
    if (parser.isSet(QStringLiteral("height")))
        sign.heightPanels = Number(parser, QStringLiteral("height"), sign::MinHeightPanels, sign::MaxHeightPanels,
                                   QStringLiteral("a panel count"));
    if (parser.isSet(QStringLiteral("delay")))
        sign.render.delay = Number(parser, QStringLiteral("delay"), sign::MinDelay, sign::MaxDelay, QStringLiteral("a delay"));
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
            Fail(QStringLiteral("--font: no font is offered on this machine"));
        font = Choose(fonts, parser.value(QStringLiteral("font")), QStringLiteral("font"));
    }
    const int size = parser.isSet(QStringLiteral("size"))
                         ? Number(parser, QStringLiteral("size"), sign::MinSize, sign::MaxSize, QStringLiteral("a point size"))
                         : sign::StartSize;
    const QString text = parser.isSet(QStringLiteral("text")) ? parser.value(QStringLiteral("text")) : sign::StartText;
    const sign::ListMessage message{effect, font, size, style, text};
    sign::CheckMessage(message, QStringLiteral("--text"));
    return sign::RenderMessage(message);
}

// Builds the messages of the list file, or the single message, and saves the animation.
void Render(const QCommandLineParser& parser, const QStringList& fonts, QTextStream& err)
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

    sign::SignList list;
    if (!listFile.isEmpty()) {
        list = sign::ReadList(listFile, fonts);
        for (const QString& warning : list.warnings)
            err << "marquell: warning: " << sign::Printable(warning) << '\n';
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
    // A failed save says which file and why (FileError).
    const surface::Color colour =
        parser.isSet(QStringLiteral("colour")) ? ReadColour(parser.value(QStringLiteral("colour"))) : list.settings.color;
    sign::SaveSign(*sign::BuildSign(sign), output, colour);
}

void ListFonts(const sign::FontSource& fonts, QTextStream& out)
{
    for (const QString& family : fonts.Offered(sign::PreferredFonts))
        out << family << '\t' << fonts.Sizes(family).join(QLatin1Char(' ')) << '\n';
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
        {QStringLiteral("list-fonts"), QString()},
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
        {QStringLiteral("version"), QString()},
    });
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
        Render(parser, fonts.Offered(sign::PreferredFonts), err);
        return 0;
    } catch (const std::exception& error) {
        err << "marquell: " << sign::Printable(QString::fromUtf8(error.what())) << '\n';
        return ExitError;
    }
}

} // namespace cli
