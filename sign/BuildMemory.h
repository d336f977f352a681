#pragma once
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sign {

// Raised when a build is refused or runs out of memory; the text says which build, how many
// frames of what size, and roughly how much memory, in words a user can act on.
class BuildMemoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a build makes: which message lines, how many frames of what size.
struct BuildSize {
    std::vector<int> lines;     // 0-based, in build order
    int width = 0, height = 0;  // pixels
    bool animated = false;
    int64_t frames = 0;

    // "The animation of all 2 messages (20 frames of 32 x 8 pixels)".
    QString Described() const;
};

// Refuses a build whose estimate (BuildBytes) exceeds `budget` bytes, before anything is drawn;
// no budget refuses nothing. `kept` says what stays as it was ("The previous preview is kept").
void CheckBuildMemory(const BuildSize& size, std::optional<uint64_t> budget, const QString& kept);

// The error for a build or a save that ran out of memory all the same.
BuildMemoryError OutOfMemory(const BuildSize& size, const QString& kept);

// Bytes a build of `frames` frames of width x height pixels holds at its peak: the built
// image and the preview's copy of it, each frame one byte a pixel and its bookkeeping.
uint64_t BuildBytes(int64_t frames, int width, int height);

// Bytes the program may still take: the smaller of the system's available memory
// (MemAvailable) and what the address-space limit leaves; none when neither is known.
std::optional<uint64_t> AvailableMemory();

// AvailableMemory() for a caller that asks again and again, as the window does before every
// build: the files it reads under /proc are opened once, by the first gauge, and shared by its
// copies.
class MemoryGauge {
public:
    MemoryGauge();
    std::optional<uint64_t> operator()() const;

private:
    struct Files;
    std::shared_ptr<const Files> files_;
};

// "about 1.8 GB", "about 12 MB", "about 4 KB".
QString ApproximateSize(uint64_t bytes);

} // namespace sign
