#pragma once
#include "sign/SignBuild.h"
#include "sign/SignOutput.h"
#include "sign/device/SignSender.h"
#include "sign/list/ListFile.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

// The exit status of any error: nothing is written and an existing output file stays as it was.
inline constexpr int ExitError = 2;

// What stays when a build is refused or runs out of memory: an existing output file as it was;
// translated in the context "cli".
extern const char* const NothingWritten;

// Throws sign::InputError with the reason, which the command line prints as its one line.
[[noreturn]] void Fail(const QString& reason);

// Every option of `marquell render`, for a whole run and for each job of a batch.
void AddOptions(QCommandLineParser& parser);

// The options read into the values the build and the save take; each throws sign::InputError
// naming the option and what it takes when a value is out of range or unknown.

// The sign's settings: a list's, or the window's at start-up, with the options over them.
sign::SignSettings ReadSignOptions(const QCommandLineParser& parser, const sign::ListSettings& list);
// The one message of --text, --effect, --font, --size and --style, at their start-up values
// where not given.
render::Message ReadSingleMessage(const QCommandLineParser& parser, const QStringList& fonts);
// The sending --send asks for, or none; the file sent is `output`.
std::optional<sign::SendRequest> ReadSendOptions(const QCommandLineParser& parser, const QString& output);
// The format, from --format or the output's name, and the options that go with it; the sign's
// colour from --colour, else the list's.
sign::OutputOptions ReadOutputOptions(const QCommandLineParser& parser, const QString& output,
                                      const sign::SignSettings& settings, surface::Color listColor);

} // namespace cli
