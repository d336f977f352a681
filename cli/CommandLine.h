#pragma once
#include "sign/FontSource.h"

#include <QStringList>
#include <QTextStream>

namespace cli {

// The command line: `marquell render [options] [LISTFILE|-] -o OUT.gif` builds the messages
// of a list file, or the one message of the single-message options, with the sign's settings
// and saves the animation as the window's Save does, byte for byte. Also --list-fonts, --help
// and --version. Needs no display. `arguments` are the words after "render"; out takes
// what was asked for, err the warnings and the one-line error. Returns the exit status: 0 when
// done, 2 on any error, when nothing is written and an existing output file stays as it was.
int RunCommandLine(const QStringList& arguments, const sign::FontSource& fonts, QTextStream& out, QTextStream& err);

// The program's arguments as text. Throws sign::InputError "argument N: not UTF-8 text: byte 0xHH at
// offset K is not valid" for the first one that is not UTF-8 (N counts from 0, the program).
QStringList DecodeArguments(int argc, const char* const argv[]);

// Whether the program's arguments ask for the command line rather than the window.
bool WantsCommandLine(const QStringList& programArguments);

} // namespace cli
