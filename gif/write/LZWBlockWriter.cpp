/*
 * Collects data bytes behind a reserved length byte and sends a block to the target once it holds
 * 255 of them. Write copies bytes in, while Spill serves a caller that stored through Cursor
 * itself.
 */
#include "gif/write/LZWBlockWriter.h"

#include "gif/GIFException.h"

#include <cstring>

namespace gif {

size_t TGIFStream::Write(const void* buffer, size_t count)
{
    return target_.Write(buffer, count);
}

namespace {

[[noreturn]] void invalidOperation()
{
    throw GIFException("Invalid stream operation");
}

} // namespace

size_t TGIFStream::Read(void*, size_t)
{
    invalidOperation();
}

void TGIFStream::Seek(size_t)
{
    invalidOperation();
}

size_t TGIFWriter::Write(const void* buffer, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t remaining = count;
    while (remaining > 0) {
        const size_t n = std::min(BlockSize - fill_, remaining);
        std::memcpy(buffer_.data() + fill_, bytes, n);
        fill_ += n;
        bytes += n;
        remaining -= n;
        if (fill_ == BlockSize)
            FlushBlock();
    }
    return count;
}

void TGIFWriter::FlushBlock()
{
    // The count in fill_ includes the length byte, so a full block of 256 stores 255.
    buffer_[0] = uint8_t(fill_ - 1);
    target_.WriteBuffer(buffer_.data(), fill_);
    fill_ = 1;
}

uint8_t* TGIFWriter::Spill(uint8_t* cursor)
{
    const size_t beyond = size_t(cursor - BlockEnd());
    fill_ = BlockSize;
    FlushBlock();
    // With the cursor at offset 258, bytes 256..263 move to 1..8 and fill_ becomes 3.
    std::memmove(buffer_.data() + 1, BlockEnd(), Slack);
    fill_ = 1 + beyond;
    return Cursor();
}

} // namespace gif
