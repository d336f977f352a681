#pragma once
#include "gif/Stream.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Write-only adapter over the stream a frame's image data goes to. Image data is written
// strictly forward, so reading or seeking is a programming error.
class TGIFStream : public TStream {
public:
    explicit TGIFStream(TStream& target) : Target(target) {}

    size_t Write(const void* buffer, size_t count) override;
    // Always fails with GIFException "Invalid stream operation".
    size_t Read(void* buffer, size_t count) override;
    // Always fails with GIFException "Invalid stream operation".
    void Seek(size_t position);

protected:
    TStream& Target;
};

// Cuts everything written to it into GIF data sub-blocks: a length byte (1..255) followed by
// that many data bytes. A zero-length sub-block would end the image data early, so one is
// never produced: Close writes the last block only when it holds data.
class TGIFWriter : public TGIFStream {
public:
    explicit TGIFWriter(TStream& target) : TGIFStream(target) {}

    // Takes all bytes; full sub-blocks reach the target as they fill.
    size_t Write(const void* buffer, size_t count) override;
    // One byte, for the code packer.
    void Put(uint8_t byte)
    {
        Buffer[Fill++] = byte;
        if (Fill == Buffer.size())
            FlushBlock();
    }
    // Writes the buffered sub-block; EWriteError when the target refuses it.
    void FlushBlock();
    // Writes what is left, if anything.
    void Close()
    {
        if (Fill > 1)
            FlushBlock();
    }

private:
    std::array<uint8_t, 256> Buffer{};  // [0] = length of the block, [1..255] = data
    size_t Fill = 1;                    // next free position in Buffer, 1..256
};
