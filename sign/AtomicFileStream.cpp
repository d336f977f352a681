#include "sign/AtomicFileStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cctype>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sign {

namespace {

constexpr size_t BufferSize = 64 * 1024;
constexpr int MaxLinkHops = 40;  // the kernel's own limit before it answers ELOOP

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

std::string Message(const char* action, const QString& path, int error)
{
    // Whole sentences, so that a translation need not fit a verb into a fixed frame.
    const QString text = std::strcmp(action, "write") == 0
        ? QCoreApplication::translate("sign", "Cannot write file \"%1\". %2")
        : QCoreApplication::translate("sign", "Cannot create file \"%1\". %2");
    return text.arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))).toStdString();
}

QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The file a save must replace: every symbolic link of a chain is followed, so each stays a
// link. Joined as text, not cleaned, since ".." after a linked folder means its real parent.
QString ResolveTarget(const QString& path)
{
    QString current = QFileInfo(path).isAbsolute() ? path : QDir::currentPath() + QLatin1Char('/') + path;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(Native(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(Native(current).constData(), link.data(), size_t(link.size()));
        if (length < 0)
            throw FileError(Message("create", current, errno));
        link.truncate(length);
        const QString target = QFile::decodeName(link);
        current = target.startsWith(QLatin1Char('/')) ? target : FolderOf(current) + QLatin1Char('/') + target;
    }
    throw FileError(Message("create", path, ELOOP));
}

// An existing target must be a regular file the user may write: a rename would otherwise
// replace a device, a pipe or a file the user was not allowed to change.
void CheckExistingTarget(const QString& target)
{
    struct stat st;
    if (::stat(Native(target).constData(), &st) != 0)
        return;
    if (!S_ISREG(st.st_mode))
        throw FileError(QCoreApplication::translate("sign", "Cannot create file \"%1\". It is not a regular file.")
                            .arg(QDir::toNativeSeparators(target))
                            .toStdString());
    if (::faccessat(AT_FDCWD, Native(target).constData(), W_OK, AT_EACCESS) != 0)
        throw FileError(Message("create", target, errno));
}

// Mode for the new file: the old file's, or what a plain create would give under the umask.
mode_t ModeFor(const QString& target)
{
    struct stat st;
    if (::stat(Native(target).constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A hidden name beside the target, short so that a target of the longest legal name still
// leaves room for it.
QString TemporaryName(const QString& folder)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = folder + QStringLiteral("/.mq");
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
    return name;
}

// A temporary file of ours: ".mq" and six letters or digits (mkostemp's) or eight lower-case
// letters or digits (TemporaryName's).
bool IsTemporaryName(const char* name)
{
    if (std::strncmp(name, ".mq", 3) != 0)
        return false;
    const char* rest = name + 3;
    const size_t length = std::strlen(rest);
    if (length != 6 && length != 8)
        return false;
    for (const char* c = rest; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) || (length == 8 && std::isupper(static_cast<unsigned char>(*c))))
            return false;
    return true;
}

// A save holds a lock on its temporary file from creation to rename, and the lock goes with the
// process. A file of ours that is unlocked and has not changed for a while is a killed save's
// leftover, complete or not.
constexpr time_t StaleAfter = 10;  // seconds

// Removes the leftovers of killed saves from the folder: only our own names, only regular files
// of this user, never one a live save holds locked or one just made (a save locks its file right
// after creating it).
void RemoveLeftovers(const QString& folder)
{
    const int dirFd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, named;
        const bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
                           now - opened.st_mtime >= StaleAfter && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Still the file that was checked, not one made under the same name since.
        if (stale && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

bool UnnamedFilesUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

AtomicFileStream::AtomicFileStream(const QString& path) : target_(ResolveTarget(path))
{
    CheckExistingTarget(target_);
    const QString folder = FolderOf(target_);
    RemoveLeftovers(folder);
    const mode_t mode = ModeFor(target_);
    fd_ = ::open(Native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ < 0 && UnnamedFilesUnsupported(errno)) {
        QByteArray pattern = Native(folder + QStringLiteral("/.mqXXXXXX"));
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0)
            tempPath_ = QFile::decodeName(pattern);
    }
    if (fd_ < 0)
        FailToCreate(folder, errno);
    // Where the filesystem has no locks (some network ones), the file's recent writes alone keep
    // another save from taking it for a leftover.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    KeepOwner();
    if (::fchmod(fd_, mode) != 0)
        Fail("create", errno);
    buffer_.reserve(BufferSize);
}

AtomicFileStream::~AtomicFileStream()
{
    Discard();
}

size_t AtomicFileStream::Write(const void* buffer, size_t count)
{
    if (!error_.empty())
        throw FileError(error_);
    if (fd_ < 0)
        return 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    if (buffer_.size() + count > BufferSize)
        Flush();
    if (count >= BufferSize) {
        buffer_.assign(p, p + count);
        Flush();
        return count;
    }
    buffer_.insert(buffer_.end(), p, p + count);
    return count;
}

void AtomicFileStream::Flush()
{
    size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing without an error is a full disk by another name.
            const int error = n < 0 ? errno : ENOSPC;
            error_ = Message("write", target_, error);
            throw FileError(error_);
        }
        done += size_t(n);
    }
    buffer_.clear();
}

void AtomicFileStream::Commit()
{
    if (!error_.empty())
        throw FileError(error_);
    if (fd_ < 0)
        throw FileError(Message("write", target_, EBADF));
    Flush();
    if (::fsync(fd_) != 0)
        Fail("write", errno);
    if (tempPath_.isEmpty())
        Link();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail("write", errno);
    if (::rename(Native(tempPath_).constData(), Native(target_).constData()) != 0)
        Fail("create", errno);
    tempPath_.clear();
}

// Gives the unnamed temporary file a name beside the target, so rename can put it in place.
void AtomicFileStream::Link()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    const QString folder = FolderOf(target_);
    for (;;) {
        const QString name = TemporaryName(folder);
        int linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, Native(name).constData(), AT_SYMLINK_FOLLOW);
        // Without /proc the descriptor itself is linked, which the system allows to root only.
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(fd_, "", AT_FDCWD, Native(name).constData(), AT_EMPTY_PATH);
        if (linked == 0) {
            tempPath_ = name;
            return;
        }
        if (errno != EEXIST)
            Fail("create", errno);
    }
}

// A replaced file keeps its owner and group where this user may give them (root, or a group
// the user belongs to); elsewhere the new file is the user's, as any file the user makes.
// Before fchmod, which a change of owner would otherwise undo for set-id bits.
void AtomicFileStream::KeepOwner()
{
    struct stat st;
    if (::stat(Native(target_).constData(), &st) != 0)
        return;
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0)
        (void)::fchown(fd_, uid_t(-1), st.st_gid);
}

// A folder that exists yet answers "no such file" to a new one is a system folder made by the
// kernel (/proc, /sys): its files cannot be replaced, which is what the user needs to read.
void AtomicFileStream::FailToCreate(const QString& folder, int error)
{
    struct stat st;
    if (error == ENOENT && ::stat(Native(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        throw FileError(QCoreApplication::translate("sign", "Cannot create file \"%1\". The folder \"%2\" takes no new files.")
                            .arg(QDir::toNativeSeparators(target_), QDir::toNativeSeparators(folder))
                            .toStdString());
    Fail("create", error);
}

void AtomicFileStream::Fail(const char* action, int error)
{
    Discard();
    throw FileError(Message(action, target_, error));
}

void AtomicFileStream::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        ::unlink(Native(tempPath_).constData());
        tempPath_.clear();
    }
}

} // namespace sign
