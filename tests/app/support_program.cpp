/*
 * Runs a program as a child process and collects its exit code and output, with two helpers that
 * read and write whole files. RunProgram lets the program end by itself, while WindowStartReport
 * kills it once the awaited line has appeared. Both limit their waits, so a program that hangs
 * gives a failed test and not a stalled run.
 */
#include "support_program.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace app::testing {

QProcessEnvironment NoDisplayEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

Outcome RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                   const QProcessEnvironment& env)
{
    const std::string command = (program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).toStdString();
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << command;
        return outcome;
    }
    process.write(input);
    // Gives the child the end of its input; a program that reads standard input to the end would
    // wait on without it.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << command << " did not finish";
        return outcome;
    }
    // After a crash the exit code means nothing, so -1 takes its place.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

QString WindowStartReport(const QString& program, QProcessEnvironment env)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("no such list.txt"));
    // env is a copy, so these settings do not reach the caller's environment.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());  // the window's settings stay here
    QProcess process;
    process.setProcessEnvironment(env);
    // waitForReadyRead watches the current read channel, which is standard output unless changed
    // here.
    process.setReadChannel(QProcess::StandardError);
    process.start(program, {list});
    QByteArray err;
    const QDeadlineTimer deadline(60000);
    auto reported = [&] {
        // Output arrives in pieces that may split a line, so the whole text gathered so far is
        // searched each time.
        for (const QByteArray& line : err.split('\n'))
            if (line.startsWith("marquell: ") && line.contains(list.toUtf8()))
                return true;
        return false;
    };
    while (!reported() && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        // The deadline can pass between the loop's check and this call; the floor keeps the wait
        // at 1 ms or more.
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        err += process.readAllStandardError();
    }
    const bool done = reported();
    process.kill();
    process.waitForFinished();
    // Picks up what was written between the last read and the kill, so the returned text is
    // complete.
    err += process.readAllStandardError();
    if (!done)
        ADD_FAILURE() << program.toStdString() << "'s window did not report its list; it wrote:\n" << err.toStdString();
    return QString::fromUtf8(err);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace app::testing
