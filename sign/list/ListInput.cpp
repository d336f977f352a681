#include "sign/list/ListInput.h"

#include "sign/list/InputError.h"
#include "sign/list/Printable.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sign {
namespace {

[[noreturn]] void Fail(const QString& name, const QString& reason)
{
    throw InputError(QStringLiteral("%1: %2").arg(Printable(name), reason).toStdString());
}

[[noreturn]] void FailSystem(const QString& name, int error)
{
    Fail(name, QCoreApplication::translate("sign", "cannot read: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
}

// Why a file of that kind is refused, a sentence for each kind.
QString NotAList(mode_t mode)
{
    if (S_ISDIR(mode))
        return QCoreApplication::translate("sign", "a folder is not a list; a list is a file or a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("sign", "a device is not a list; a list is a file or a pipe");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("sign", "a socket is not a list; a list is a file or a pipe");
    return QCoreApplication::translate("sign", "no regular file is not a list; a list is a file or a pipe");
}

bool ReadableKind(mode_t mode)
{
    return S_ISREG(mode) || S_ISFIFO(mode);
}

[[noreturn]] void FailTooLarge(const QString& name)
{
    Fail(name, QCoreApplication::translate("sign", "larger than %1 MB; a list holds at most %1 MB")
                   .arg(MaxListBytes / (1024 * 1024)));
}

// Opens a named list, refusing other kinds of file before an open could act on a device.
int OpenNamed(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (::stat(native.constData(), &before) != 0)
        FailSystem(path, errno);
    if (!ReadableKind(before.st_mode))
        Fail(path, NotAList(before.st_mode));
    if (S_ISREG(before.st_mode) && before.st_size > MaxListBytes)
        FailTooLarge(path);
    int fd;
    do
        fd = ::open(native.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        FailSystem(path, errno);
    return fd;
}

class Descriptor {
public:
    Descriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~Descriptor()
    {
        if (owned_)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
    bool owned_;
};

} // namespace

QString ListName(const QString& path)
{
    return path == QStringLiteral("-") ? QStringLiteral("stdin") : path;
}

void CheckListLines(const QByteArray& bytes, const QString& name)
{
    if (bytes.count('\n') > MaxListLines)
        Fail(name, QCoreApplication::translate("sign", "more than %1 lines; a list holds at most %1").arg(MaxListLines));
}

QByteArray ReadListBytes(const QString& path)
{
    const QString name = ListName(path);
    const bool input = path == QStringLiteral("-");
    const Descriptor file(input ? STDIN_FILENO : OpenNamed(path), !input);
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0)
        FailSystem(name, errno);
    // The named file may have been swapped between the check and the open.
    if (!input && !ReadableKind(opened.st_mode))
        Fail(name, NotAList(opened.st_mode));

    QByteArray bytes;
    qsizetype lines = 0;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            FailSystem(name, errno);
        if (got == 0)
            break;
        if (bytes.size() + got > MaxListBytes)
            FailTooLarge(name);
        lines += QByteArrayView(chunk, got).count('\n');
        if (lines > MaxListLines)
            Fail(name, QCoreApplication::translate("sign", "more than %1 lines; a list holds at most %1").arg(MaxListLines));
        bytes.append(chunk, got);
    }
    return bytes;
}

} // namespace sign
