/*
 * Gathers bytes in a fixed buffer and sends it to the target as a length-prefixed block whenever
 * it fills. Fill starts at 1, since slot 0 is reserved for the length.
 */
#include "gif/LZWBlockWriter.h"

#include "gif/GIFException.h"

#include <cstring>

size_t TGIFStream::Write(const void* buffer, size_t count)
{
    return Target.Write(buffer, count);
}

size_t TGIFStream::Read(void*, size_t)
{
    throw GIFException("Invalid stream operation");
}

void TGIFStream::Seek(size_t)
{
    throw GIFException("Invalid stream operation");
}

size_t TGIFWriter::Write(const void* buffer, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t remaining = count;
    while (remaining > 0) {
        const size_t n = std::min(BlockSize - Fill, remaining);
        std::memcpy(Buffer.data() + Fill, bytes, n);
        Fill += n;
        bytes += n;
        remaining -= n;
        if (Fill == BlockSize)
            FlushBlock();
    }
    return count;
}

void TGIFWriter::FlushBlock()
{
    // Fill includes the length byte: at 256 the block holds 255 data bytes.
    Buffer[0] = uint8_t(Fill - 1);
    Target.WriteBuffer(Buffer.data(), Fill);
    Fill = 1;
}

uint8_t* TGIFWriter::Spill(uint8_t* cursor)
{
    const size_t beyond = size_t(cursor - BlockEnd());
    Fill = BlockSize;
    FlushBlock();
    // Bytes already stored past the block end become the start of the next block; Fill then counts
    // only those.
    std::memmove(Buffer.data() + 1, BlockEnd(), Slack);
    Fill = 1 + beyond;
    return Cursor();
}
