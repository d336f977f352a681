// `marquell render --batch`, the real program: each job gives the file, the warnings and the error
// that a single run of its words gives, each report led by the job's line; one failing job stops
// no other; the exit status says whether any failed.
#include "support_program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace app::testing {
namespace {

Outcome Marquell(const QStringList& arguments)
{
    return RunProgram(QStringLiteral(MARQUELL_PROGRAM), QStringList{QStringLiteral("render")} + arguments);
}

// Hides the function of the same name from support_program.h. A missing file is a normal result
// for a failing job, so it becomes a marker that can be compared and does not fail the test. The
// empty path of a job without output gives the same marker.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// What a single run reported, each line led by the job's line number as a batch reports it.
QString AsJobReport(const QString& singleErr, int line)
{
    QString report = singleErr;
    return report.replace(QStringLiteral("marquell: "), QStringLiteral("marquell: line %1: ").arg(line));
}

TEST(BatchTest, EachJobDoesWhatItsSingleRunDoesAndFailuresNameTheirLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto path = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    WriteFile(path("list.txt"), "Rotate      Terminal       8   Regular       Fine\n"
                                "Wipe up     Terminal       8   Bold          Second\n");
    WriteFile(path("unknown.txt"), "Hold        Missing Font   8   Regular       Fine\n");
    WriteFile(path("bad.txt"), "Spin        Terminal       8   Regular       x\n");

    struct Job {
        int line;  // in the job file
        QStringList words;
        QString out;  // empty: none named
    };
    auto job = [&](int line, QStringList words, const char* out) {
        // words is a copy, and the output goes onto it, so the batch line and the single run get
        // exactly the same words.
        if (out)
            words << QStringLiteral("-o") << path(out);
        return Job{line, words, out ? path(out) : QString()};
    };
    const std::vector<Job> jobs = {
        job(2, {"--text", "Hello"}, "a.gif"),
        job(4, {"--width", "8", "--effect", "Wipe left", "--text", "Open 9-17"}, "b.gif"),
        job(5, {"--width", "21", "--text", "x"}, "c.gif"),
        job(6, {path("list.txt"), "--all", "--colour", "Amber"}, "d.gif"),
        job(7, {"--text", "Hi"}, nullptr),
        job(8, {path("missing.txt")}, "e.gif"),
        job(9, {path("unknown.txt")}, "f.gif"),
        job(10, {path("bad.txt")}, "g.gif"),
        job(11, {"--speed", "9"}, "h.gif"),
    };
    QByteArray jobFile = "# the shop's signs\n";
    int line = 1;
    for (const Job& j : jobs) {
        while (++line < j.line)
            jobFile += "   \n";
        // A word with a space is put in double quotes, so "Wipe left" stays one word when the job
        // file is split.
        for (const QString& word : j.words)
            jobFile += (word.contains(QLatin1Char(' ')) ? '"' + word.toUtf8() + '"' : word.toUtf8()) + ' ';
        jobFile += '\n';
    }
    jobFile += "--list-fonts\n- -o " + path("i.gif").toUtf8() + "\n";
    WriteFile(path("jobs.txt"), jobFile);

    const Outcome batch = Marquell({QStringLiteral("--batch"), path("jobs.txt")});
    EXPECT_EQ(batch.exitCode, 2);
    EXPECT_TRUE(batch.out.isEmpty());
    std::vector<QByteArray> batchFiles;
    for (const Job& j : jobs) {
        // The batch's files are read and removed before the single runs, which write to the same
        // paths. Otherwise a single run that writes nothing would be compared with what the batch
        // left there.
        batchFiles.push_back(FileBytes(j.out));
        if (!j.out.isEmpty())
            QFile::remove(j.out);
    }

    QString expected;
    int failed = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Outcome single = Marquell(jobs[i].words);
        failed += single.exitCode != 0;
        // Added in the order of the job file, so the batch must report in that order too,
        // whichever job ends first.
        expected += AsJobReport(single.err, jobs[i].line);
        EXPECT_EQ(batchFiles[i], FileBytes(jobs[i].out)) << "line " << jobs[i].line;
    }
    // Guards the comparison itself: if every run failed alike, batch and single runs would still
    // agree. With 5 failures, 4 of the 9 jobs do succeed.
    EXPECT_EQ(failed, 5) << "the jobs are the cases they stand for";
    // Written out by hand, because these two lines are refused as jobs and have no single run to
    // compare with.
    expected += QStringLiteral("marquell: line 12: --list-fonts is no job; a job renders one file\n"
                               "marquell: line 13: a job reads no list from standard input\n");
    EXPECT_EQ(batch.err.toStdString(), expected.toStdString());
    EXPECT_FALSE(QFile::exists(path("i.gif")));
}

TEST(BatchTest, ManyJobsAllDoneExitWith0)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray jobFile;
    // The widths go through 1 to 6 and every text differs, so a job that got another's options or
    // output file would give different bytes.
    for (int i = 0; i < 24; ++i)
        jobFile += "--width " + QByteArray::number(1 + i % 6) + " --text \"Sign " + QByteArray::number(i) + "\" -o " +
            dir.filePath(QStringLiteral("%1.gif").arg(i)).toUtf8() + "\n";
    WriteFile(dir.filePath(QStringLiteral("jobs.txt")), jobFile);

    const Outcome batch = Marquell({QStringLiteral("--batch"), dir.filePath(QStringLiteral("jobs.txt"))});
    EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    EXPECT_EQ(batch.err, QString());
    // Three samples from the start, middle and end: jobs 0, 7 and 23 have the widths 1, 2 and 6.
    // Each single run overwrites the same single.gif.
    for (int i : {0, 7, 23}) {
        const QString single = dir.filePath(QStringLiteral("single.gif"));
        ASSERT_EQ(Marquell({QStringLiteral("--width"), QString::number(1 + i % 6), QStringLiteral("--text"),
                            QStringLiteral("Sign %1").arg(i), QStringLiteral("-o"), single})
                      .exitCode,
                  0);
        EXPECT_EQ(FileBytes(dir.filePath(QStringLiteral("%1.gif").arg(i))), FileBytes(single)) << "job " << i;
    }
    // The 24 files of the batch and single.gif.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.gif")}, QDir::Files).size(), 25);
}

TEST(BatchTest, ABatchThatCannotStartSaysWhy)
{
    QTemporaryDir dir;
    // This file is not created. The last two cases still expect the message about options, so the
    // arguments must be checked before the job file is opened.
    const QString jobs = dir.filePath(QStringLiteral("none.txt"));
    const std::pair<QStringList, QString> cases[] = {
        {{"--batch", jobs}, "--batch: cannot read " + jobs + ": No such file or directory"},
        {{"--batch", jobs, "--width", "8"}, "--batch goes alone; each job gives its own options"},
        {{"--batch", jobs, "list.txt"}, "--batch goes alone; each job gives its own options"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome run = Marquell(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(), ("marquell: " + message + '\n').toStdString());
    }
}

} // namespace
} // namespace app::testing
