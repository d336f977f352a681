// A save must never destroy the file the user had: these cases make the write fail in the
// ways a real disk does, point the save at what it must not replace, and check the old bytes
// are still there and nothing stray is left.
#include "sign/AtomicFileStream.h"
#include "sign/support_file_size_limit.h"
#include "sign/support_small_filesystem.h"
#include "sign/support_unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened yields a marker text instead of empty bytes, so a lost file never
// compares equal to an empty one and a failed check prints the cause.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// An ASSERT in a helper returns from the helper alone; the calling test records the failure and
// goes on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList Entries(const QString& dir)
{
    // Hidden brings in dot names such as ".mq..." leftovers, and System brings in fifos, sockets
    // and dangling links. Without these flags a stray file or a special target would be missing
    // from the exact listings the tests compare.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs the whole sequence: open, write, commit. If a step throws, unwinding destroys the stream
// without a finished Commit, so the callers' checks for stray files also cover the cleanup on that
// path.
void Save(const QString& path, const QByteArray& bytes)
{
    sign::AtomicFileStream stream(path);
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
    try {
        // 100000 bytes against a limit of 4096 make the write fail partway with EFBIG. The limit
        // is a local of the try block, so it is gone before the handler and the checks below run.
        FileSizeLimit limit(4096);
        Save(path, QByteArray(100000, 'x'));
        ADD_FAILURE() << "the save succeeded";
    } catch (const sign::FileError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(path.toStdString()));
        EXPECT_THAT(e.what(), ::testing::HasSubstr(std::strerror(EFBIG)));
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
        // The stream goes out of scope with bytes written but no Commit, so its destructor alone
        // has to discard them.
        sign::AtomicFileStream stream(path);
        stream.WriteBuffer("new", 3);
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(Entries(dir.path()), QStringList{"sign.gif"});
}

TEST(AtomicSave, EveryLinkOfAChainStaysALinkAndTheFileAtItsEndIsReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("art"));
    const QString real = dir.filePath("art/real.gif");
    WriteAll(real, "old");
    // A relative link, an absolute one, and one whose ".." leaves a linked folder: its parent is
    // the real folder's parent, not the link's.
    ASSERT_EQ(::symlink("real.gif", QFile::encodeName(dir.filePath("art/link.gif")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("art/link.gif")).constData(),
                        QFile::encodeName(dir.filePath("chain.gif")).constData()),
              0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("art/sub"));
    ASSERT_EQ(::symlink("art/sub", QFile::encodeName(dir.filePath("folder")).constData()), 0);
    // The system follows "folder" to art/sub before applying "..", which gives art, so the link
    // ends at art/link.gif and then art/real.gif. Shortening the text "folder/../link.gif" to
    // "link.gif" would look in the top folder, where no such file exists.
    ASSERT_EQ(::symlink("folder/../link.gif", QFile::encodeName(dir.filePath("far.gif")).constData()), 0);

    for (const char* name : {"chain.gif", "art/link.gif", "far.gif"}) {
        // The link's name is part of the bytes, so each pass expects different contents and a save
        // that did nothing cannot pass on what the previous one wrote.
        const QByteArray bytes = QByteArray("new bytes through ") + name;
        Save(dir.filePath(name), bytes);
        EXPECT_EQ(ReadAll(real), bytes) << name;
        for (const char* link : {"chain.gif", "art/link.gif", "far.gif", "folder"})
            EXPECT_TRUE(QFileInfo(dir.filePath(link)).isSymLink()) << link << " after saving to " << name;
        // Both folders are listed, since a temporary file could be left beside the link as well as
        // beside the real file.
        EXPECT_EQ(Entries(dir.path()), (QStringList{"art", "chain.gif", "far.gif", "folder"}));
        EXPECT_EQ(Entries(dir.filePath("art")), (QStringList{"link.gif", "real.gif", "sub"}));
    }
}

TEST(AtomicSave, LinksInACircleAreRefusedWithTheSystemsReason)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.gif");
    const QString b = dir.filePath("b.gif");
    // QFile::link takes the target first and the link's name second: a.gif points to b.gif, which
    // does not exist yet, and the next line closes the circle.
    ASSERT_TRUE(QFile::link(b, a));
    ASSERT_TRUE(QFile::link(a, b));
    try {
        Save(a, "new");
        ADD_FAILURE() << "the save succeeded";
    } catch (const sign::FileError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(a.toStdString()));
        EXPECT_THAT(e.what(), ::testing::HasSubstr(std::strerror(ELOOP)));
    }
    EXPECT_TRUE(QFileInfo(a).isSymLink());
    EXPECT_TRUE(QFileInfo(b).isSymLink());
}

TEST(AtomicSave, KeepsThePermissionsOfTheFileItReplaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sign.gif");
    WriteAll(path, "old");
    // 0640 is neither the 0600 mkostemp gives a new file nor the 0644 of the usual umask, so a
    // match afterwards points to the mode having been taken from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    Save(path, "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicSave, UnwritableFolderFailsWithTheFileNameAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/sign.gif";
    WriteAll(path, "old contents");
    // Read and search stay but write is gone, so no entry can be created or replaced in the
    // folder. The file itself is made writable for everyone next, which leaves the folder as the
    // sole cause of the failure.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                                QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup));
    // QTemporaryDir makes its folder for the owner alone; without search permission here the
    // child, running as another user, could not even reach "locked".
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);

    // Root ignores permissions, so the attempt runs as an unprivileged user in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit code 3 means the switch failed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        try {
            Save(path, "new contents");
        } catch (const sign::FileError& e) {
            // _exit skips destructors, so the child's copy of the QTemporaryDir does not delete
            // the folder the parent is about to check. The exit code is the child's only report,
            // as a gtest failure recorded there would be lost with the process.
            _exit(QString::fromUtf8(e.what()).contains(path) ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: message without the path, 2: other error, 4: save succeeded";
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(Entries(folder), QStringList{"sign.gif"});
}

TEST(AtomicSave, ATargetThatIsNotARegularFileIsRefusedAndStaysAsItWas)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.gif");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString socketPath = dir.filePath("socket.gif");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short of the array, so the path stays
    // terminated. The bind that follows creates the socket's entry in the folder.
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        QString path;
        mode_t kind;
    };
    // The fifo has no reader, so a plain blocking open for writing would hang the test; the
    // refusal has to come before that. /dev/null lies outside the temporary folder and is the
    // machine's real device.
    for (const Case& c : {Case{fifo, S_IFIFO}, Case{socketPath, S_IFSOCK}, Case{"/dev/null", S_IFCHR}}) {
        try {
            Save(c.path, "new");
            ADD_FAILURE() << "saved over " << c.path.toStdString();
        } catch (const sign::FileError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.path.toStdString()));
            EXPECT_THAT(e.what(), ::testing::HasSubstr("not a regular file"));
        }
        struct stat st {};
        // lstat looks at the entry itself, so a regular file or a link put in its place would show
        // as a different kind.
        ASSERT_EQ(::lstat(QFile::encodeName(c.path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << c.path.toStdString();
    }
    ::close(sock);
    EXPECT_EQ(Entries(dir.path()), (QStringList{"pipe.gif", "socket.gif"}));
}

TEST(AtomicSave, ReadOnlyTargetIsRefusedForAnUnprivilegedUser)
{
    QTemporaryDir dir;
    // The folder must be handed over while still root. The guard is declared after the folder, so
    // it is destroyed first and root is back when the folder is removed.
    Unprivileged::Own(dir.path());
    const QString path = dir.filePath("sign.gif");
    Unprivileged user;
    WriteAll(path, "old contents");
    // The user owns the file and may write to the folder, so a rename over it would succeed; the
    // refusal with EACCES has to come from looking at the target's own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    try {
        Save(path, "new contents");
        ADD_FAILURE() << "the save replaced a read-only file";
    } catch (const sign::FileError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(path.toStdString()));
        EXPECT_THAT(e.what(), ::testing::HasSubstr(std::strerror(EACCES)));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(Entries(dir.path()), QStringList{"sign.gif"});
}

TEST(AtomicSave, NamesUpToTheFilesystemsLimitSave)
{
    QTemporaryDir dir;
    // 255 bytes is the longest name common Linux filesystems take. A temporary name made by adding
    // eight characters to the target's would already fail at 248, as 248 + 8 = 256.
    for (int length : {248, 255}) {
        const QString name = QString(length - 4, QLatin1Char('n')) + ".gif";
        Save(dir.filePath(name), "bytes");
        EXPECT_EQ(ReadAll(dir.filePath(name)), QByteArray("bytes")) << length;
        EXPECT_EQ(Entries(dir.path()), QStringList{name});
        QFile::remove(dir.filePath(name));
    }
}

TEST(AtomicSave, FullDiskNamesThePathAndTheReasonAndKeepsTheOldFile)
{
    SmallFilesystem disk(64);
    if (!disk.Failure().isEmpty())
        GTEST_SKIP() << disk.Failure().toStdString();
    const QString path = disk.FilePath("sign.gif");
    WriteAll(path, "old contents");
    // The old file has to be written before this, because afterwards the disk has no room for it.
    ASSERT_TRUE(disk.FillUp("filler"));
    try {
        Save(path, QByteArray(10000, 'x'));
        ADD_FAILURE() << "the save succeeded on a full disk";
    } catch (const sign::FileError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(path.toStdString()));
        EXPECT_THAT(e.what(), ::testing::HasSubstr(std::strerror(ENOSPC)));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(Entries(disk.Path()), (QStringList{"filler", "sign.gif"}));
}

TEST(AtomicSave, ASaveKilledWhileWritingLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sign.gif");
    WriteAll(path, "old contents");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sign::AtomicFileStream stream(path);
        // One megabyte (1 << 20 bytes) is handed over and Commit is never called. The byte sent
        // through the pipe afterwards tells the parent that WriteBuffer has returned, so the kill
        // lands between writing and committing.
        stream.WriteBuffer(QByteArray(1 << 20, 'x').constData(), 1 << 20);
        const char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        _exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end, so if the child dies early the read returns 0
    // instead of waiting forever.
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the save did not get to write";
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // SIGKILL lets no destructor run, so the clean folder checked below cannot be the work of the
    // stream's own cleanup.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_EQ(Entries(dir.path()), QStringList{"sign.gif"});
}

// What a killed save left is removed by the next save to the folder; nothing else is: not a
// file a live save holds, not one just made, not another name, not a link.
TEST(AtomicSave, TheNextSaveRemovesOnlyStaleLeftoversOfItsOwnPattern)
{
    QTemporaryDir dir;
    const auto make = [&](const char* name, bool old) {
        const QString path = dir.filePath(QLatin1String(name));
        WriteAll(path, "partial");
        if (old) {
            // Access and modification times both go back 3600 seconds, so the file looks an hour
            // old without the test having to wait.
            const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
    };
    make(".mqAb3xY9", true);     // mkostemp's pattern
    make(".mqk2m9x0qa", true);   // the linked name of an unnamed file
    make(".mqlive01", true);     // held by a live save
    make(".mqfresh1", false);    // made a moment ago
    make(".mqlonger123", true);  // not our pattern
    make(".mqUPPERCAS", true);   // not our pattern: the linked names are lower case
    make("notes.txt", true);
    // The name fits the six-character pattern and the file behind it is an hour old, so a check
    // that followed the link would take it for stale.
    ASSERT_EQ(::symlink("notes.txt", QFile::encodeName(dir.filePath(".mqlink99")).constData()), 0);
    const int live = ::open(QFile::encodeName(dir.filePath(".mqlive01")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    // An flock belongs to the open file, not to the process, so the lock held here also conflicts
    // with a descriptor the save opens itself. It is released by the close after the save.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    Save(dir.filePath("sign.gif"), "new");
    ::close(live);
    // Just ".mqAb3xY9" and ".mqk2m9x0qa" are gone. Sorting is case-sensitive, which puts the
    // upper-case name first.
    EXPECT_EQ(Entries(dir.path()), (QStringList{".mqUPPERCAS", ".mqfresh1", ".mqlink99", ".mqlive01", ".mqlonger123",
                                                "notes.txt", "sign.gif"}));
}

TEST(AtomicSave, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    QTemporaryDir dir;
    const QString path = dir.filePath("sign.gif");
    WriteAll(path, "old contents");
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    Save(path, "new contents");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The test runs as root, so a newly created file would belong to uid 0; seeing 65534 shows the
    // owner was carried over.
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_gid, gid_t(nobody));
    EXPECT_EQ(ReadAll(path), QByteArray("new contents"));
}
