#pragma once
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace sign {

// Raised when a build is refused or runs out of memory; the text says which build, how many
// frames of what size, and roughly how much memory, in words a user can act on.
class BuildMemoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes a build of `frames` frames of width x height pixels holds at its peak: the built
// image and the preview's copy of it, each frame one byte a pixel and its bookkeeping.
uint64_t BuildBytes(int64_t frames, int width, int height);

// Bytes the program may still take: the smaller of the system's available memory
// (MemAvailable) and what the address-space limit leaves; none when neither is known.
std::optional<uint64_t> AvailableMemory();

// "about 1.8 GB", "about 12 MB", "about 4 KB".
QString ApproximateSize(uint64_t bytes);

} // namespace sign
