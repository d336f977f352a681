#pragma once
#include "sign/FontSource.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace cli {

// Builds the messages of the list file, or the single message, saves the animation and sends
// it. Warnings go to err, after "marquell: " and where (a batch job's line). Throws on any error.
void Render(const QCommandLineParser& parser, const QStringList& fonts, QTextStream& err, const QString& where = {});

// The offered families, one a line, each with its sizes.
void ListFonts(const sign::FontSource& fonts, QTextStream& out);

} // namespace cli
