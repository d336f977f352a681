#include "gif/PixelStore.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace gif {

std::shared_ptr<uint8_t[]> PixelStore::Take(size_t bytes)
{
    if (bytes > LargestPiece)
        return std::make_shared_for_overwrite<uint8_t[]>(bytes);
    const size_t rounded = (bytes + PieceAlignment - 1) & ~(PieceAlignment - 1);
    std::shared_ptr<uint8_t[]> block;
    std::shared_ptr<uint8_t[]> full;  // let go of after the lock: its return takes the lock
    uint8_t* piece = nullptr;
    {
        std::lock_guard guard(lock_);
        if (!current_ || used_ + rounded > BlockBytes + PieceAlignment) {
            full = std::exchange(current_, NewBlock());
            // Blocks have room for their first piece to start on a cache line.
            used_ = -reinterpret_cast<uintptr_t>(current_.get()) & (PieceAlignment - 1);
        }
        piece = current_.get() + used_;
        used_ += rounded;
        block = current_;
    }
    // A holder of its own per buffer, so that copy-on-write sees who shares this buffer only.
    return std::shared_ptr<uint8_t[]>(piece, [block = std::move(block)](uint8_t*) {});
}

// Called with lock_ held.
std::shared_ptr<uint8_t[]> PixelStore::NewBlock()
{
    Block memory;
    if (!spare_.empty()) {
        memory = std::move(spare_.back());
        spare_.pop_back();
    } else {
        void* mapped = ::mmap(nullptr, MappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        memory.reset(static_cast<uint8_t*>(mapped));
    }
    ++inUse_;
    return std::shared_ptr<uint8_t[]>(memory.release(), [store = weak_from_this()](uint8_t* block) {
        ReturnBlock(store, block);
    });
}

void PixelStore::Unmap::operator()(uint8_t* block) const
{
    ::munmap(block, MappedBytes);
}

void PixelStore::ReturnBlock(const std::weak_ptr<PixelStore>& store, uint8_t* block)
{
    Block memory(block);
    if (const auto alive = store.lock())
        alive->KeepOrFree(std::move(memory));
}

void PixelStore::KeepOrFree(Block memory)
{
    std::lock_guard guard(lock_);
    --inUse_;
    if (spare_.size() < inUse_)
        spare_.push_back(std::move(memory));
    // A smaller picture than before frees what it no longer needs.
    while (spare_.size() > inUse_)
        spare_.pop_back();
}

size_t PixelStore::BlocksInUse() const
{
    std::lock_guard guard(lock_);
    return inUse_;
}

size_t PixelStore::SpareBlocks() const
{
    std::lock_guard guard(lock_);
    return spare_.size();
}

} // namespace gif
