#pragma once
#include "gif/InlineVector.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace gif {

// Where an image's frames get their pixel buffers. Small buffers are carved one after another
// out of blocks, so a build of thousands of frames makes a few dozen allocations instead of
// thousands: each buffer's holder count is carved from the block beside it. A block lives while
// any frame, or any copy of one, holds a piece of it; then it comes back here, and the next build
// writes into pages that are already mapped instead of faulting fresh ones in. At most as many
// blocks wait as are in use, so the memory kept follows the pictures alive, not the largest one
// ever built. Blocks are mapped from the system and unmapped when freed: whatever the allocator,
// the memory of a freed block is returned at once.
class PixelStore : public std::enable_shared_from_this<PixelStore> {
public:
    static constexpr size_t BlockBytes = size_t(1) << 20;
    static constexpr size_t LargestPiece = BlockBytes / 8;  // bigger buffers are allocated alone
    static constexpr size_t PieceAlignment = 64;            // a cache line: frames never share one

    // Create with std::make_shared: blocks find their way back through a weak reference.
    PixelStore() = default;
    ~PixelStore();
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

    // A buffer of `bytes` (> 0) bytes of unspecified content. Its use_count counts the holders of
    // this buffer alone, not of the block it lies in. Safe to call from any thread.
    std::shared_ptr<uint8_t[]> Take(size_t bytes);
    // A buffer of `bytes` bytes for each element of `out`, as Take gives them, taken under one
    // lock: a build that cuts its frames at once does not take the lock once a frame.
    void Take(size_t bytes, std::span<std::shared_ptr<uint8_t[]>> out);

    size_t BlocksInUse() const;  // handed out, including the one being carved
    size_t SpareBlocks() const;  // back and waiting for the next build

    // The start of every block: who holds it and where it goes back to.
    struct BlockHeader {
        std::atomic<size_t> holders;  // buffers alive, and the store while it carves the block
        std::weak_ptr<PixelStore> store;
    };
    // Lets go of one hold on a block; the last returns it to its store, or to the system when
    // the store is gone.
    static void Release(BlockHeader* block) noexcept;

private:
    // Room before each buffer for its holder count, which std::shared_ptr makes in it.
    static constexpr size_t CountBytes = PieceAlignment;
    static constexpr size_t MappedBytes = BlockBytes + PieceAlignment;
    struct Unmap {
        void operator()(uint8_t* block) const;
    };
    using Block = std::unique_ptr<uint8_t[], Unmap>;

    BlockHeader* NewBlock();
    using FullBlocks = InlineVector<BlockHeader*, 2>;
    // With lock_ held: the next piece of `rounded` bytes, its holder count's room first, from
    // the block being carved or a new one; a block full before it goes into `full`, which has
    // room for it.
    std::shared_ptr<uint8_t[]> Carve(size_t rounded, FullBlocks& full);
    void KeepOrFree(Block memory);

    mutable std::mutex lock_;
    std::vector<Block> spare_;
    size_t inUse_ = 0;
    BlockHeader* current_ = nullptr;  // the block pieces are being cut from, held by the store
    size_t used_ = 0;                 // bytes of current_ already handed out
};

} // namespace gif
