/*
 * Tells a command-line start from a window start, decodes the program's words and carries out the
 * one action they ask for. RunCommandLine parses first and then tests the actions in a fixed
 * order, with a plain render as what remains. The functions it calls report errors by throwing,
 * and its handlers turn a std::exception into one line on `err` and the error status.
 * DecodeArguments runs outside those handlers, so its caller has to catch what it throws.
 */
#include "cli/CommandLine.h"

#include "cli/Batch.h"
#include "cli/Options.h"
#include "cli/Render.h"

#include "sign/Names.h"
#include "sign/list/Printable.h"
#include "sign/list/Utf8.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <exception>
#include <new>

namespace cli {
namespace {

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

} // namespace

QStringList DecodeArguments(int argc, const char* const argv[])
{
    // Keeps the order and positions of argv, which WantsCommandLine relies on when it looks at
    // position 1. Decoding is strict because a lenient conversion would put replacement characters
    // into file names and messages, and the run would go on with words nobody typed.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(sign::DecodeUtf8(QByteArrayView(argv[i]), QStringLiteral("argument %1").arg(i)));
    return arguments;
}

bool WantsCommandLine(const QStringList& programArguments)
{
    // value(1) gives an empty string when there is no such word, where indexing would go out of
    // range, so a start without arguments yields false. Only the first word decides, and its
    // letter case counts: "list.txt --help" yields false, as does "Render".
    const QString first = programArguments.value(1);
    return first == QStringLiteral("render") || first == QStringLiteral("--help") || first == QStringLiteral("-h") ||
           first == QStringLiteral("--version");
}

int RunCommandLine(const QStringList& arguments, const sign::FontSource& fonts, QTextStream& out, QTextStream& err)
{
    // The options must be declared before parse, which rejects names it does not know. parse is
    // used instead of process because process prints errors and exits the program itself, past
    // `err` and the returned status.
    QCommandLineParser parser;
    AddOptions(parser);
    try {
        // The parser takes the program's name first.
        if (!parser.parse(QStringList{QStringLiteral("marquell")} + arguments))
            Fail(parser.errorText());
        // Tested before the other actions, so "--help --batch jobs.txt" prints the help and does
        // not open the job file. Values are not examined yet: "--help --width 99" still prints the
        // help, while an unknown option has already failed in parse.
        if (parser.isSet(QStringLiteral("help"))) {
            // Usage is only marked for translation where it is defined; the lookup happens here,
            // when a translator can be installed.
            out << QCoreApplication::translate("cli", Usage);
            return 0;
        }
        if (parser.isSet(QStringLiteral("version"))) {
            out << "marquell " << MARQUELL_VERSION << '\n';
            return 0;
        }
        // Takes the font source itself, whereas the batch and the single render below get the list
        // of offered names.
        if (parser.isSet(QStringLiteral("list-fonts"))) {
            ListFonts(fonts, out);
            return 0;
        }
        // The status is passed on as it is: failed jobs give ExitError without an exception, their
        // reasons already being in `err`. What does throw, such as a job list that cannot be read,
        // goes to the handlers below.
        if (parser.isSet(QStringLiteral("batch")))
            return RunBatch(parser, fonts.Offered(sign::PreferredFonts), err);
        // No result is looked at, so coming back at all counts as success. A failure in there has
        // to be thrown, or the program would report 0.
        Render(parser, fonts.Offered(sign::PreferredFonts), err);
        return 0;
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, the base class of
        // std::bad_alloc: the first handler that fits is taken, and the general one would show the
        // library's bare what() text.
        err << "marquell: " << QCoreApplication::translate("cli", "ran out of memory before the build. Nothing is written.")
            << '\n';
        return ExitError;
    } catch (const std::exception& error) {
        // Fail stores its reason as UTF-8, so it is read back as UTF-8 and translated reasons keep
        // their accented letters. It goes through Printable because a reason can quote words the
        // user typed.
        err << "marquell: " << sign::Printable(QString::fromUtf8(error.what())) << '\n';
        return ExitError;
    }
}

} // namespace cli
