#pragma once
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace app::testing {

// How a program run ended; exitCode is -1 when it crashed, did not start or did not finish.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// This process's environment without any display, as a script or a scheduled job runs.
QProcessEnvironment NoDisplayEnvironment();

// Runs a program to its end with input on its standard input; a program that does not start or
// finish within two minutes fails the current test.
Outcome RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                   const QProcessEnvironment& env = NoDisplayEnvironment());

// Starts the program's window on the offscreen platform with a list file that does not exist and
// waits until the window says on its standard error that it cannot read that list: the window is
// then built and shown. Ends it and gives all it wrote there; a window that does not say so
// within a minute fails the current test.
QString WindowStartReport(const QString& program, QProcessEnvironment env = NoDisplayEnvironment());

// A file's whole content; a failure to open it fails the test and gives nothing.
QByteArray FileBytes(const QString& path);
// Writes bytes as the whole file; a failure to open it fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);

} // namespace app::testing
