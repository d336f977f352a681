/*
 * Renders the jobs of one list in parallel. The list is read completely first; then threads draw
 * jobs from a shared index, each writing only to the job it drew, and the reports are put out once
 * all threads have ended. A wrong call or an unreadable list throws before any job starts, while
 * an error inside a job stays in that job's report.
 */
#include "cli/Batch.h"

#include "cli/Options.h"
#include "cli/Render.h"

#include "sign/list/Printable.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <thread>
#include <vector>

namespace cli {
namespace {

// One line of a batch: its words, and what its run reported.
struct Job {
    int line = 0;  // 1-based, in the job file
    QStringList arguments;
    QString report;
    bool failed = false;
};

std::vector<Job> ReadJobs(const QString& path)
{
    QFile file;
    const bool open = path == QStringLiteral("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                  : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    // Read before the check: readAll returns what it got even when reading breaks off, and only
    // error() tells that from a whole file.
    const QByteArray bytes = open ? file.readAll() : QByteArray();
    if (!open || file.error() != QFileDevice::NoError)
        Fail(QCoreApplication::translate("cli", "--batch: cannot read %1: %2").arg(path, file.errorString()));
    std::vector<Job> jobs;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            jobs.push_back({int(i + 1), QProcess::splitCommand(line), {}, false});
    }
    return jobs;
}

// Runs one job as a single run of its words would, except for what only a whole run does.
void RunJob(Job& job, const QStringList& fonts)
{
    const QString where = QCoreApplication::translate("cli", "line %1: ").arg(job.line);
    QTextStream err(&job.report);
    try {
        QCommandLineParser parser;
        AddOptions(parser);
        if (!parser.parse(QStringList{QStringLiteral("marquell")} + job.arguments))
            Fail(parser.errorText());
        // Jobs are parsed with the full option table, so these would be accepted if they were not
        // refused here.
        for (const char* option : {"batch", "list-fonts", "help", "version"})
            if (parser.isSet(QLatin1String(option)))
                Fail(QCoreApplication::translate("cli", "--%1 is no job; a job renders one file")
                         .arg(QLatin1String(option)));
        if (parser.positionalArguments().contains(QStringLiteral("-")))
            Fail(QCoreApplication::translate("cli", "a job reads no list from standard input"));
        Render(parser, fonts, err, where);
    } catch (const std::exception& error) {
        // The exception must end here, as one that leaves a thread's function terminates the whole
        // program.
        err << "marquell: " << where << sign::Printable(QString::fromUtf8(error.what())) << '\n';
        job.failed = true;
    }
    err.flush();
}

} // namespace

// The jobs of the file, on as many threads as the machine has cores; their reports in line order.
int RunBatch(const QCommandLineParser& parser, const QStringList& fonts, QTextStream& err)
{
    if (parser.optionNames().size() != 1 || !parser.positionalArguments().isEmpty())
        Fail(QCoreApplication::translate("cli", "--batch goes alone; each job gives its own options"));
    std::vector<Job> jobs = ReadJobs(parser.value(QStringLiteral("batch")));
    // Each increment hands out an index once, so no two threads share a job and no lock is needed.
    // `jobs` must not change size meanwhile.
    std::atomic<size_t> next = 0;
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++)
            RunJob(jobs[i], fonts);
    };
    // hardware_concurrency may return 0, which becomes 1; the inner max keeps the upper bound
    // valid for an empty list. 8 cores and 3 jobs give 3 threads.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::max<size_t>(jobs.size(), 1));
    {
        // Leaving this block joins the helpers, so the reports are complete when read below. The
        // calling thread works too, hence the count from 1.
        std::vector<std::jthread> helpers;
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    bool failed = false;
    for (const Job& job : jobs) {
        err << job.report;
        failed = failed || job.failed;
    }
    return failed ? ExitError : 0;
}

} // namespace cli
