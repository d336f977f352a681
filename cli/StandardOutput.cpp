/*
 * Passes a byte buffer to standard output through the system's write call, repeating until all is
 * taken or an error comes.
 */
#include "cli/StandardOutput.h"

#include "sign/AtomicFileStream.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace cli {

void WriteStandardOutput(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        // Interrupted by a signal before any byte was taken: ask again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw sign::FileError(
                (n < 0 ? QCoreApplication::translate("cli", "Cannot write to standard output. %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))
                       : QCoreApplication::translate("cli", "Cannot write to standard output. It takes no more bytes"))
                    .toStdString());
        // A write may be partial: after 4096 of 10000 bytes, the next asks for 5904.
        done += size_t(n);
    }
}

} // namespace cli
