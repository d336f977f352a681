/*
 * Carries one render run from parsed options to a finished animation, and prints the font list.
 * Render checks the command line first, then merges the list file's settings with the options,
 * builds the image in memory, writes it to a file or standard output, and only then reports
 * missing characters, statistics and profile limits and sends the file. Errors leave as
 * exceptions, so a failed step stops the ones after it, while warnings go to err and let the run
 * go on.
 */
#include "cli/Render.h"

#include "cli/Options.h"
#include "cli/StandardOutput.h"

#include "sign/BuildMemory.h"
#include "sign/MissingCharacters.h"
#include "sign/Names.h"
#include "sign/SignBuild.h"
#include "sign/SignOutput.h"
#include "sign/device/SignProfiles.h"
#include "sign/device/SignSender.h"
#include "sign/device/SignStats.h"
#include "sign/list/ListFile.h"
#include "sign/list/Printable.h"

#include "gif/GIFImage.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace cli {

void Render(const QCommandLineParser& parser, const QStringList& fonts, QTextStream& err, const QString& where)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        Fail(QCoreApplication::translate("cli", "one list file at most, not \"%1\"")
                 .arg(positional.join(QStringLiteral("\", \""))));
    // Empty when no list file is given; that is the test for single-message mode from here on.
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

    // Kept outside the blocks below because profile may point into it until CheckLimits at the
    // end; it is filled again only while profile is still null.
    std::vector<sign::SignProfile> profiles;
    const sign::SignProfile* profile = nullptr;
    if (parser.isSet(QStringLiteral("profile"))) {
        profiles = sign::AllProfiles();
        profile = sign::FindProfile(profiles, parser.value(QStringLiteral("profile")));
        if (!profile) {
            QStringList names;
            for (const sign::SignProfile& known : profiles)
                names << QLatin1Char('"') + known.name + QLatin1Char('"');
            Fail(QCoreApplication::translate("cli", "--profile: unknown profile \"%1\"; choose %2")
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
            // Added before the loop below, so that it is printed with the reader's own warnings.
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
        // m is a copy, so the list keeps the font name it was read with. With no fonts offered the
        // name stays, since first() needs a non-empty list.
        if (!fonts.isEmpty() && !fonts.contains(m.font))
            m.font = fonts.first();
        sign.messages.push_back(sign::RenderMessage(m));
    }
    const sign::OutputOptions options = ReadOutputOptions(parser, output, sign, list.settings.color);
    // Everything the sending needs is checked before anything is built or written, and the
    // window's memory estimate before anything is drawn; a failed save says which file and why
    // (FileError).
    if (parser.isSet(QStringLiteral("send")) && output == QStringLiteral("-"))
        Fail(QCoreApplication::translate("cli", "--send sends the file written; it does not go with -o -"));
    const std::optional<sign::SendRequest> send = ReadSendOptions(parser, output);
    const sign::BuildSize size = sign::MeasureBuild(sign);
    sign::CheckBuildMemory(size, sign::AvailableMemory(), QCoreApplication::translate("cli", NothingWritten));
    std::unique_ptr<gif::TGIFImage> image;
    uint64_t written = 0;
    // Writing is inside the try as well as building, because encoding the image can also run out
    // of memory; both end in the same message, with the size measured above.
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
            // Read back from the saved file, as SaveSign is not asked for a count here.
            written = uint64_t(QFileInfo(output).size());
        }
    } catch (const std::bad_alloc&) {
        throw sign::OutOfMemory(size, QCoreApplication::translate("cli", NothingWritten));
    }
    // The file is written with boxes for them, as the window builds it.
    if (const QString missing = sign::MissingCharactersText(sign::MissingInBuild(sign)); !missing.isEmpty()) {
        err << "marquell: " << where << QCoreApplication::translate("cli", "warning: %1").arg(missing) << '\n';
        err.flush();
    }

    // A profile alone is enough to measure, because its limits are checked against the statistics;
    // they are printed only for --stats. With --stats alone, CheckLimits is called with a null
    // profile and has to accept that.
    if (parser.isSet(QStringLiteral("stats")) || profile) {
        sign::SignStats stats = sign::MeasureSign(*image, options.signColor);
        // What was written, whatever its format.
        stats.bytes = written;
        if (parser.isSet(QStringLiteral("stats")))
            err << sign::FormatStats(stats) << '\n';
        for (const QString& warning : sign::CheckLimits(stats, profile))
            err << "marquell: " << where << QCoreApplication::translate("cli", "warning: %1").arg(warning) << '\n';
        err.flush();
    }
    // Last, because it sends the file written above. A limit warning does not hold it back; an
    // exception from any earlier step does.
    if (send)
        sign::SendAndWait(*send);
}

void ListFonts(const sign::FontSource& fonts, QTextStream& out)
{
    // A tab ends the family, whose name may contain spaces, and single spaces part the sizes.
    for (const QString& family : fonts.Offered(sign::PreferredFonts))
        out << family << '\t' << fonts.Sizes(family).join(QLatin1Char(' ')) << '\n';
}

} // namespace cli
