// A save must never destroy the file the user had: these cases make the write fail in the
// ways a real disk does and check the old bytes are still there and nothing stray is left.
#include "app/AtomicFileStream.h"
#include "support_file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Hidden entries are included, so a leftover temporary file shows up even if its name starts with
// a dot.
QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// If the write or the commit throws, the stream is destroyed on the way out without a completed
// commit, and the exception goes on to the test.
void Save(const QString& path, const QByteArray& bytes)
{
    TAtomicFileStream stream(path);
    stream.WriteBuffer(bytes.constData(), size_t(bytes.size()));
    stream.Commit();
}

} // namespace

TEST(AtomicSave, ReplacesTheFileOnlyAfterEveryByteIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sign.gif");
    WriteAll(path, "old contents");
    Save(path, QByteArray(200000, 'x'));
    EXPECT_EQ(ReadAll(path), QByteArray(200000, 'x'));
    EXPECT_EQ(Entries(dir.path()), QStringList{"sign.gif"});
}

TEST(AtomicSave, ShortWriteKeepsTheOldFileAndLeavesNoStrayFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sign.gif");
    WriteAll(path, "old contents");
    {
        // 4096 is far below the 100000 bytes to be written, so the write has to break off partway.
        // The block ends the limit's life before the checks.
        FileSizeLimit limit(4096);
        EXPECT_THROW(Save(path, QByteArray(100000, 'x')), EWriteError);
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(Entries(dir.path()), QStringList{"sign.gif"});
}

TEST(AtomicSave, AbandonedSaveRemovesItsTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sign.gif");
    WriteAll(path, "old contents");
    {
        // Commit is not called, so leaving the block destroys the stream with its bytes never put
        // in place.
        TAtomicFileStream stream(path);
        stream.WriteBuffer("new", 3);
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(Entries(dir.path()), QStringList{"sign.gif"});
}

TEST(AtomicSave, SymbolicLinkKeepsItsLinkAndTheTargetIsReplaced)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.gif");
    const QString link = dir.filePath("link.gif");
    WriteAll(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    Save(link, "new bytes");
    // Renaming a new file onto the link's own path would turn the link into a plain file, and the
    // target would keep its old bytes.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(real), QByteArray("new bytes"));
}

TEST(AtomicSave, KeepsThePermissionsOfTheFileItReplaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sign.gif");
    WriteAll(path, "old");
    // 0640 is neither 0644 nor 0600, the usual modes of a newly made file, so the check passes
    // only if the mode is carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    Save(path, "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits, which stat returns in the same field.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicSave, UnwritableFolderFailsWithTheFileNameAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/sign.gif";
    WriteAll(path, "old contents");
    // Without write permission the folder takes no new entries and no renames. The file itself is
    // made writable below, so the folder alone can stop the save.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                                QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup));
    // QTemporaryDir makes its folder for the owner only, and the child's other user must be able
    // to pass through it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);

    // Root ignores permissions, so the attempt runs as an unprivileged user in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. Exit
        // code 3 means that the switch of user failed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        try {
            Save(path, "new contents");
        } catch (const EFileError& e) {
            // _exit skips destructors and the rest of the test run. With a normal return the child
            // would delete the temporary folder the parent still has to check, and would carry on
            // with the tests.
            _exit(QString::fromUtf8(e.what()).contains(path) ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status to read, so that fails here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: message without the path, 2: other error, 4: save succeeded";
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(Entries(folder), QStringList{"sign.gif"});
}
