#include "sign/BuildMemory.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string_view>

namespace sign {
namespace {

// A frame's objects besides its pixels (descriptor, extensions, colour map, list entry): an
// allowance above the 600 bytes or so a frame was seen to take in a long build.
constexpr uint64_t FrameBookkeeping = 1024;
// Copies of the frames alive at once: the built image and the preview's copy.
constexpr uint64_t Copies = 2;

// A file under /proc, kept open: reading it again from the start gives its text as it is now.
class ProcFile {
public:
    explicit ProcFile(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~ProcFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ProcFile(const ProcFile&) = delete;
    ProcFile& operator=(const ProcFile&) = delete;

    // The start of the text, up to the buffer's size, with one system call: the kernel writes
    // these short files whole into a read that has room, and this runs on every keystroke.
    std::optional<std::string_view> Read(std::span<char> buffer) const
    {
        if (fd_ < 0)
            return std::nullopt;
        const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), 0);
        if (n < 0)
            return std::nullopt;
        return std::string_view(buffer.data(), size_t(n));
    }

private:
    int fd_;
};

// The number after a field's name ("MemAvailable:     123 kB"), if the field is there.
std::optional<uint64_t> FieldNumber(std::string_view text, std::string_view field)
{
    const size_t at = text.find(field);
    if (at == std::string_view::npos || (at > 0 && text[at - 1] != '\n'))
        return std::nullopt;
    const char* p = text.data() + at + field.size();
    const char* end = text.data() + text.size();
    while (p != end && *p == ' ')
        ++p;
    uint64_t value = 0;
    const auto [stop, error] = std::from_chars(p, end, value);
    if (error != std::errc() || stop == p)
        return std::nullopt;
    return value;
}

std::optional<uint64_t> MemAvailable(const ProcFile& meminfo)
{
    // The field is among the first lines; the whole file is about 1.5 kB.
    std::array<char, 4096> buffer;
    const std::optional<std::string_view> text = meminfo.Read(buffer);
    if (!text)
        return std::nullopt;
    const std::optional<uint64_t> kilobytes = FieldNumber(*text, "MemAvailable:");
    return kilobytes ? std::optional(*kilobytes * 1024) : std::nullopt;
}

// What the address-space limit leaves above what the process has mapped now.
std::optional<uint64_t> AddressSpaceLeft(const ProcFile& statm)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    std::array<char, 256> buffer;
    const std::optional<std::string_view> text = statm.Read(buffer);
    if (!text)
        return std::nullopt;
    uint64_t pages = 0;
    const auto [stop, error] = std::from_chars(text->data(), text->data() + text->size(), pages);
    if (error != std::errc() || stop == text->data())
        return std::nullopt;
    const uint64_t mapped = pages * uint64_t(::sysconf(_SC_PAGESIZE));
    return mapped < limit.rlim_cur ? limit.rlim_cur - mapped : 0;
}

} // namespace

QString BuildSize::Described() const
{
    const QString what = animated ? QCoreApplication::translate("sign", "The animation")
                                  : QCoreApplication::translate("sign", "The still picture");
    const QString of = lines.size() == 1 ? QCoreApplication::translate("sign", "message %1").arg(lines.front() + 1)
                                         : QCoreApplication::translate("sign", "all %1 messages").arg(lines.size());
    const QString count = frames == 1 ? QCoreApplication::translate("sign", "1 frame")
                                      : QCoreApplication::translate("sign", "%1 frames").arg(frames);
    return QCoreApplication::translate("sign", "%1 of %2 (%3 of %4 x %5 pixels)")
        .arg(what, of, count)
        .arg(width)
        .arg(height);
}

void CheckBuildMemory(const BuildSize& size, std::optional<uint64_t> budget, const QString& kept)
{
    const uint64_t needed = BuildBytes(size.frames, size.width, size.height);
    if (!budget || needed <= *budget)
        return;
    throw BuildMemoryError(
        QCoreApplication::translate("sign",
                                    "%1 is not built: it would need %2, and %3 of memory is free. %4; a "
                                    "shorter text, fewer messages or a smaller sign make a smaller build.")
            .arg(size.Described(), ApproximateSize(needed), ApproximateSize(*budget), kept)
            .toStdString());
}

BuildMemoryError OutOfMemory(const BuildSize& size, const QString& kept)
{
    return BuildMemoryError(
        QCoreApplication::translate("sign",
                                    "%1 ran out of memory: it needs %2. %3; a shorter text, fewer messages "
                                    "or a smaller sign make a smaller build.")
            .arg(size.Described(), ApproximateSize(BuildBytes(size.frames, size.width, size.height)), kept)
            .toStdString());
}

uint64_t BuildBytes(int64_t frames, int width, int height)
{
    return uint64_t(std::max<int64_t>(frames, 0)) * Copies * (uint64_t(width) * uint64_t(height) + FrameBookkeeping);
}

struct MemoryGauge::Files {
    ProcFile meminfo{"/proc/meminfo"};
    ProcFile statm{"/proc/self/statm"};
};

MemoryGauge::MemoryGauge() : files_(std::make_shared<const Files>()) {}

std::optional<uint64_t> MemoryGauge::operator()() const
{
    const std::optional<uint64_t> system = MemAvailable(files_->meminfo);
    const std::optional<uint64_t> addressSpace = AddressSpaceLeft(files_->statm);
    if (system && addressSpace)
        return std::min(*system, *addressSpace);
    return system ? system : addressSpace;
}

std::optional<uint64_t> AvailableMemory()
{
    return MemoryGauge()();
}

QString ApproximateSize(uint64_t bytes)
{
    const double b = double(bytes);
    if (b >= 1e9)
        return QCoreApplication::translate("sign", "about %L1 GB").arg(b / 1e9, 0, 'f', 1);
    if (b >= 1e6)
        return QCoreApplication::translate("sign", "about %L1 MB").arg(b / 1e6, 0, 'f', 0);
    return QCoreApplication::translate("sign", "about %L1 KB").arg(std::max(1.0, b / 1e3), 0, 'f', 0);
}

} // namespace sign
