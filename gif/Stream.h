#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace gif {

// Byte streams the GIF classes write, and the memory stream their blocks are read back from.
// The writer never sees a path: a file is one more stream, so tests write into memory and
// compare bytes.

// Raised when a stream does not take every byte of a write (disk full, I/O error).
class WriteError : public std::runtime_error {
public:
    WriteError() : std::runtime_error("Stream write error") {}
    explicit WriteError(const char* what) : std::runtime_error(what) {}
};

class OutputStream {
public:
    virtual ~OutputStream() = default;
    // Bytes taken; fewer than count means the write failed.
    virtual size_t Write(const void* buffer, size_t count) = 0;

    // Writes all of buffer or raises WriteError.
    void WriteBuffer(const void* buffer, size_t count)
    {
        if (count != 0 && Write(buffer, count) != count)
            throw WriteError();
    }
    void WriteByte(uint8_t b) { WriteBuffer(&b, 1); }
    void WriteWord(uint16_t w)  // little-endian, as every GIF number
    {
        const uint8_t bytes[2] = {uint8_t(w), uint8_t(w >> 8)};
        WriteBuffer(bytes, 2);
    }
};

// Growable in-memory stream with one position shared by reads and writes.
class MemoryStream : public OutputStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    size_t Write(const void* buffer, size_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(buffer);
        if (pos_ + count > data_.size())
            data_.resize(pos_ + count);
        std::copy(p, p + count, data_.begin() + std::ptrdiff_t(pos_));
        pos_ += count;
        return count;
    }
    // Bytes read; fewer than count at the end of the data.
    size_t Read(void* buffer, size_t count)
    {
        const size_t n = pos_ >= data_.size() ? 0 : std::min(count, data_.size() - pos_);
        std::copy_n(data_.begin() + std::ptrdiff_t(pos_), n, static_cast<uint8_t*>(buffer));
        pos_ += n;
        return n;
    }
    size_t Position() const { return pos_; }
    void Seek(size_t position) { pos_ = position; }
    // Empties the stream and keeps its memory for the next bytes.
    void Clear()
    {
        data_.clear();
        pos_ = 0;
    }
    size_t Size() const { return data_.size(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

} // namespace gif
