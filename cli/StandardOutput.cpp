#include "cli/StandardOutput.h"

#include "sign/AtomicFileStream.h"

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
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw sign::FileError(std::string("Cannot write to standard output. ") +
                                  (n < 0 ? std::strerror(errno) : "It takes no more bytes"));
        done += size_t(n);
    }
}

} // namespace cli
