/*
 * Declares the command line's options and turns the parsed words into the values a render works
 * with: the sign's settings, a single message, the output options and the request to send. The
 * parser must have gone through AddOptions and a successful parse before it reaches one of the
 * Read functions. These start from a list's, the start-up or a derived value and put the given
 * options over it. A refused value is thrown as an exception, so a caller gets a complete result
 * or none. Nothing is kept between calls.
 */
#include "cli/Options.h"

#include "sign/Names.h"
#include "sign/list/InputError.h"
#include "sign/list/MessageCheck.h"
#include "sign/list/Printable.h"
#include "render/MessageLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace cli {

// Only marked for translation here; whoever shows it still has to pass it through translate with
// the context "cli".
const char* const NothingWritten = QT_TRANSLATE_NOOP("cli", "Nothing is written");

void Fail(const QString& reason)
{
    // Callers count on this not returning: Number goes on to return its value and ReadColor to
    // dereference its optional with no further check. The text is stored as UTF-8, which those who
    // catch it must undo.
    throw sign::InputError(reason.toStdString());
}

namespace {

int Number(const QCommandLineParser& parser, const QString& option, int min, int max, const QString& what)
{
    const QString text = parser.value(option);
    bool ok = false;
    // `ok` has to be tested along with the range, since toInt returns 0 for text it cannot read
    // and 0 may lie within a range. " 8 " gives 8; "8x", an empty text and a number too large for
    // an int clear `ok`.
    const int value = text.trimmed().toInt(&ok, 10);
    // One arg call with all the texts fills the markers in a single pass. Chained calls would also
    // replace a marker that the user's own text brings along, such as "%3".
    if (!ok || value < min || value > max)
        Fail(QCoreApplication::translate("cli", "--%1: \"%2\" is not %3 from %4 to %5")
                 .arg(option, sign::Excerpt(text), what, QString::number(min), QString::number(max)));
    return value;
}

// The item of `names` that `name` stands for, letter case ignored, as the window's lists match.
QString Choose(const QStringList& names, const QString& name, const QString& option)
{
    // The result is the list's own spelling, not the user's, so "wipe LEFT" becomes "Wipe left"
    // and later comparisons can be exact.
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

} // namespace

void AddOptions(QCommandLineParser& parser)
{
    // A third entry makes an option take a value; without it the option is a switch. The
    // descriptions stay empty because the help is the fixed Usage text of the command line, so a
    // new option has to be described there as well.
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

// The sign's settings: a list's, or the window's at start-up, with the options over them; for the
// animation that Save writes.
sign::SignSettings ReadSignOptions(const QCommandLineParser& parser, const sign::ListSettings& list)
{
    sign::SignSettings sign;
    sign.widthPanels = list.widthPanels;
    sign.heightPanels = list.heightPanels;
    sign.render.delay = list.delay;
    // Only a given option is checked against the limits here; the list's value is taken as it
    // comes. A list 6 panels wide stays at 6, and --width 8 makes it 8.
    if (parser.isSet(QStringLiteral("width")))
        sign.widthPanels = Number(parser, QStringLiteral("width"), sign::MinWidthPanels, sign::MaxWidthPanels,
                                  QCoreApplication::translate("cli", "a panel count"));
    if (parser.isSet(QStringLiteral("height")))
        sign.heightPanels = Number(parser, QStringLiteral("height"), sign::MinHeightPanels, sign::MaxHeightPanels,
                                   QCoreApplication::translate("cli", "a panel count"));
    if (parser.isSet(QStringLiteral("delay")))
        sign.render.delay = Number(parser, QStringLiteral("delay"), sign::MinDelay, sign::MaxDelay,
                                   QCoreApplication::translate("cli", "a delay"));
    // These switches work in one direction. --shift8 and --all can turn a setting on but not off
    // again when the list has it on, and --no-center can only turn centring off.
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
    // value(0) gives an empty name when no font is offered, so a machine without fonts fails here
    // only if --font is given.
    QString font = fonts.value(0);
    if (parser.isSet(QStringLiteral("font"))) {
        // Without this check, Choose would refuse the name with an empty list of choices.
        if (fonts.isEmpty())
            Fail(QCoreApplication::translate("cli", "--font: no font is offered on this machine"));
        font = Choose(fonts, parser.value(QStringLiteral("font")), QStringLiteral("font"));
    }
    const int size = parser.isSet(QStringLiteral("size"))
        ? Number(parser, QStringLiteral("size"), sign::MinSize, sign::MaxSize,
                 QCoreApplication::translate("cli", "a point size"))
        : sign::StartSize;
    // isSet tells an empty --text from a missing one: --text "" passes the empty text on to the
    // check, and only a missing option gives the start text.
    const QString text = parser.isSet(QStringLiteral("text")) ? parser.value(QStringLiteral("text")) : sign::StartText;
    const sign::ListMessage message{effect, font, size, style, text};
    // Comes before RenderMessage, so that the line is built from a checked message. A refusal has
    // to arrive as an exception, as no result is looked at.
    sign::CheckMessage(message, QStringLiteral("--text"));
    return sign::RenderMessage(message);
}

// The sending that --send asks for, with its name, time limit and password.
std::optional<sign::SendRequest> ReadSendOptions(const QCommandLineParser& parser, const QString& output)
{
    // Has to come before the early return below, which would otherwise drop these options without
    // a word.
    for (const char* option : {"send-name", "timeout", "password-file"})
        if (parser.isSet(QLatin1String(option)) && !parser.isSet(QStringLiteral("send")))
            Fail(QCoreApplication::translate("cli", "--%1 goes with --send").arg(QLatin1String(option)));
    if (!parser.isSet(QStringLiteral("send")))
        return std::nullopt;
    sign::SendRequest request;
    try {
        // The address reader's reason does not name the option, so it is caught and thrown again
        // with "--send" in front.
        request.sign = sign::ReadSignAddress(parser.value(QStringLiteral("send")));
    } catch (const sign::InputError& error) {
        Fail(QCoreApplication::translate("cli", "--send: %1").arg(QString::fromUtf8(error.what())));
    }
    request.file = output;
    // The default is the file's name without folder and last extension, "out/sign.gif" giving
    // "sign". It goes through the same check as a name the user gives.
    request.name = sign::CheckSendName(parser.isSet(QStringLiteral("send-name"))
                                           ? parser.value(QStringLiteral("send-name"))
                                           : QFileInfo(output).completeBaseName());
    // Given in seconds, kept in milliseconds: the largest value, 600, becomes 600000. Without the
    // option, the request keeps its own default.
    if (parser.isSet(QStringLiteral("timeout")))
        request.timeoutMs = Number(parser, QStringLiteral("timeout"), 1, 600,
                                   QCoreApplication::translate("cli", "a number of seconds")) * 1000;
    // The file takes precedence, and the environment is not consulted once it is given, even when
    // its first line is empty. An empty environment variable counts as none.
    if (parser.isSet(QStringLiteral("password-file"))) {
        QFile file(parser.value(QStringLiteral("password-file")));
        if (!file.open(QIODevice::ReadOnly))
            Fail(QCoreApplication::translate("cli", "--password-file: %1: %2").arg(file.fileName(), file.errorString()));
        // The first line; a file written by an editor ends in a line break.
        request.password = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    } else if (const QString password = QProcessEnvironment::systemEnvironment().value(QStringLiteral("MARQUELL_SIGN_PASSWORD"));
               !password.isEmpty()) {
        request.password = password;
    }
    return request;
}

sign::OutputOptions ReadOutputOptions(const QCommandLineParser& parser, const QString& output,
                                      const sign::SignSettings& settings, surface::Color listColor)
{
    sign::OutputOptions options = sign::OutputOptionsFor(output, settings, listColor);
    // The format has to be settled before the checks below, which test the final one and not the
    // one the file name suggests: "-o sign.h --optimize" is refused, but adding "--format gif"
    // makes it valid.
    if (parser.isSet(QStringLiteral("format"))) {
        const QString name = parser.value(QStringLiteral("format"));
        const std::optional<sign::OutputFormat> format = sign::FormatNamed(name);
        if (!format)
            Fail(QCoreApplication::translate("cli", "--format: unknown format \"%1\"; choose gif, c or raw").arg(name));
        options.format = *format;
    }
    if (parser.isSet(QStringLiteral("c-name"))) {
        if (options.format != sign::OutputFormat::CHeader)
            Fail(QCoreApplication::translate(
                "cli", "--c-name names the arrays of a C header; it goes with --format c or an output ending in .h"));
        options.cName = parser.value(QStringLiteral("c-name"));
        // The function returns the reason for a refusal, and an empty text means the name is
        // accepted.
        if (const QString refusal = sign::CNameRefusal(options.cName); !refusal.isEmpty())
            Fail(QCoreApplication::translate("cli", "--c-name: %1").arg(refusal));
    }
    options.optimize = parser.isSet(QStringLiteral("optimize"));
    if (options.optimize && options.format != sign::OutputFormat::Gif)
        Fail(QCoreApplication::translate("cli", "--optimize makes a smaller GIF; it does not go with --format c or raw"));
    // Without the option, the colour stays as OutputOptionsFor set it when given the list's
    // colour.
    if (parser.isSet(QStringLiteral("colour")))
        options.signColor = ReadColor(parser.value(QStringLiteral("colour")));
    return options;
}

} // namespace cli
