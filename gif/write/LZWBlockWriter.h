#pragma once
#include "gif/Stream.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace gif {

// Write-only adapter over the stream a frame's image data goes to. Image data is written
// strictly forward, so reading or seeking is a programming error.
class TGIFStream : public OutputStream {
public:
    explicit TGIFStream(OutputStream& target) : target_(target) {}

    size_t Write(const void* buffer, size_t count) override;
    // Both always fail with GIFException "Invalid stream operation".
    size_t Read(void* buffer, size_t count);
    void Seek(size_t position);

protected:
    OutputStream& target_;
};

// Cuts everything written to it into GIF data sub-blocks: a length byte (1..255) followed by
// that many data bytes. A zero-length sub-block would end the image data early, so one is
// never produced: Close writes the last block only when it holds data.
class TGIFWriter : public TGIFStream {
public:
    static constexpr size_t BlockSize = 256;  // length byte and 255 data bytes
    static constexpr size_t Slack = 8;        // room for a whole 64-bit store past a full block

    explicit TGIFWriter(OutputStream& target) : TGIFStream(target) {}

    // Takes all bytes; full sub-blocks reach the target as they fill.
    size_t Write(const void* buffer, size_t count) override;
    // Writes the buffered sub-block; WriteError when the target refuses it.
    void FlushBlock();
    // Writes what is left, if anything.
    void Close()
    {
        if (fill_ > 1)
            FlushBlock();
    }

    // In-place access for the code packer, which stores 8 bytes at a time and counts only those
    // complete: the next free byte, any address up to BlockEnd() allowed.
    uint8_t* Cursor() { return buffer_.data() + fill_; }
    void SetCursor(uint8_t* cursor) { fill_ = size_t(cursor - buffer_.data()); }
    const uint8_t* BlockEnd() const { return buffer_.data() + BlockSize; }
    // Once the cursor has reached BlockEnd(): writes the full block, keeps what lies beyond it
    // for the next one and returns the new cursor.
    uint8_t* Spill(uint8_t* cursor);

private:
    std::array<uint8_t, BlockSize + Slack> buffer_{};  // [0] = length of the block, then data
    size_t fill_ = 1;                                  // next free position in buffer_
};

} // namespace gif
