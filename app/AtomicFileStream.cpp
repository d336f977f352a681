/*
 * Collects written bytes in a buffer and passes them to a temporary file made by mkstemp, which a
 * single rename then puts in the target's place. The constructor creates that file, Write fills
 * the buffer, Flush empties it, and Commit has to come last. An fd_ of -1 and an empty tempPath_
 * mean nothing is left to close or remove, so Discard can run again after a failed Commit and in
 * the destructor.
 */
#include "app/AtomicFileStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t BufferSize = 64 * 1024;

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void Fail(const QString& format, const QString& path, int error)
{
    throw EFileError(format.arg(QDir::toNativeSeparators(path), SystemReason(error)).toStdString());
}

// The file a save must replace: a symbolic link is followed so the link itself stays.
QString ResolveTarget(const QString& path)
{
    QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

// Mode for the new file: the old file's, or what a plain create would give under the umask.
mode_t ModeFor(const QString& target)
{
    struct stat st;
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        return st.st_mode & 07777;
    // The umask can only be read by setting it, so the old one is put back at once. A mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

TAtomicFileStream::TAtomicFileStream(const QString& path) : target_(ResolveTarget(path))
{
    const QFileInfo info(target_);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                           QStringLiteral(".XXXXXX"));
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0)
        Fail(QStringLiteral("Cannot create file \"%1\". %2"), target_, errno);
    // mkstemp has replaced the X's in pattern with the real name. It creates the file readable by
    // its owner alone, hence the fchmod that follows.
    tempPath_ = QFile::decodeName(pattern);
    ::fchmod(fd_, ModeFor(target_));
    buffer_.reserve(BufferSize);
}

TAtomicFileStream::~TAtomicFileStream()
{
    Discard();
}

size_t TAtomicFileStream::Write(const void* buffer, size_t count)
{
    if (fd_ < 0 || failed_)
        return 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    // Bytes that would overflow the buffer push out the older ones first: 60000 held and 10000
    // more exceed 65536, so the 60000 are written and the 10000 kept.
    if (buffer_.size() + count > BufferSize && !Flush())
        return 0;
    // The buffer is always empty here, so assign loses nothing.
    if (count >= BufferSize) {
        buffer_.assign(p, p + count);
        return Flush() ? count : 0;
    }
    buffer_.insert(buffer_.end(), p, p + count);
    return count;
}

size_t TAtomicFileStream::Read(void*, size_t)
{
    throw std::logic_error("Invalid stream operation");
}

bool TAtomicFileStream::Flush()
{
    size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write is no error; the loop goes on from done.
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        done += size_t(n);
    }
    buffer_.clear();
    return true;
}

void TAtomicFileStream::Commit()
{
    if (failed_ || !Flush())
        throw EWriteError();
    if (::fsync(fd_) != 0) {
        // Saved first, as the close and unlink in Discard can change errno.
        const int error = errno;
        Discard();
        Fail(QStringLiteral("Cannot write file \"%1\". %2"), target_, error);
    }
    const int fd = fd_;
    // Cleared before the result is known, so that Discard cannot close the same descriptor twice.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        Discard();
        Fail(QStringLiteral("Cannot write file \"%1\". %2"), target_, error);
    }
    if (::rename(QFile::encodeName(tempPath_).constData(), QFile::encodeName(target_).constData()) != 0) {
        const int error = errno;
        Discard();
        Fail(QStringLiteral("Cannot create file \"%1\". %2"), target_, error);
    }
    // The temporary name is gone after the rename; with the path empty the destructor has nothing
    // to unlink.
    tempPath_.clear();
}

void TAtomicFileStream::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        ::unlink(QFile::encodeName(tempPath_).constData());
        tempPath_.clear();
    }
}
