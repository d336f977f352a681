#include "app/BuildMemory.h"

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace app {
namespace {

// A frame's objects besides its pixels (descriptor, extensions, colour map, list entry): an
// allowance above the 600 bytes or so a frame was seen to take in a long build.
constexpr uint64_t FrameBookkeeping = 1024;
// Copies of the frames alive at once: the built image and the preview's copy.
constexpr uint64_t Copies = 2;

std::optional<uint64_t> MemAvailable()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    while (!meminfo.atEnd()) {
        const QByteArray line = meminfo.readLine();
        if (line.startsWith("MemAvailable:")) {
            bool ok = false;
            const uint64_t kilobytes = line.mid(13).trimmed().split(' ').constFirst().toULongLong(&ok);
            return ok ? std::optional(kilobytes * 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

// What the address-space limit leaves above what the process has mapped now.
std::optional<uint64_t> AddressSpaceLeft()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const uint64_t pages = statm.readAll().split(' ').constFirst().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    const uint64_t mapped = pages * uint64_t(::sysconf(_SC_PAGESIZE));
    return mapped < limit.rlim_cur ? limit.rlim_cur - mapped : 0;
}

} // namespace

uint64_t BuildBytes(int64_t frames, int width, int height)
{
    return uint64_t(std::max<int64_t>(frames, 0)) * Copies * (uint64_t(width) * uint64_t(height) + FrameBookkeeping);
}

std::optional<uint64_t> AvailableMemory()
{
    const std::optional<uint64_t> system = MemAvailable();
    const std::optional<uint64_t> addressSpace = AddressSpaceLeft();
    if (system && addressSpace)
        return std::min(*system, *addressSpace);
    return system ? system : addressSpace;
}

QString ApproximateSize(uint64_t bytes)
{
    const double b = double(bytes);
    if (b >= 1e9)
        return QStringLiteral("about %1 GB").arg(b / 1e9, 0, 'f', 1);
    if (b >= 1e6)
        return QStringLiteral("about %1 MB").arg(b / 1e6, 0, 'f', 0);
    return QStringLiteral("about %1 KB").arg(std::max(1.0, b / 1e3), 0, 'f', 0);
}

} // namespace app
