#pragma once
#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

namespace cli {

// `--batch FILE`: each line of the file (or of standard input for "-") is one render's words,
// run on as many threads as the machine has cores. The reports go to err in line order, each
// led by its line; returns 0, or 2 when any job failed. Throws when the file cannot be read.
int RunBatch(const QCommandLineParser& parser, const QStringList& fonts, QTextStream& err);

} // namespace cli
