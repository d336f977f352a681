#include "gif/PixelStore.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace gif {
namespace {

// Gives std::shared_ptr the room carved for a buffer's holder count, and lets go of the buffer's
// hold on its block when the count is destroyed.
template <class T>
struct CountRoom {
    using value_type = T;

    CountRoom(PixelStore::BlockHeader* block, void* room, size_t bytes) : block(block), room(room), bytes(bytes) {}
    template <class U>
    CountRoom(const CountRoom<U>& other) : block(other.block), room(other.room), bytes(other.bytes)
    {
    }

    T* allocate(size_t n)
    {
        if (n * sizeof(T) > bytes)
            throw std::bad_alloc();
        return static_cast<T*>(room);
    }
    void deallocate(T*, size_t) noexcept { PixelStore::Release(block); }
    template <class U>
    bool operator==(const CountRoom<U>& other) const
    {
        return room == other.room;
    }

    PixelStore::BlockHeader* block;
    void* room;
    size_t bytes;
};

// The buffer itself is never freed on its own: its block goes when its last buffer does.
struct KeepPiece {
    void operator()(uint8_t*) const {}
};

} // namespace

PixelStore::~PixelStore()
{
    if (current_)
        Release(current_);
}

std::shared_ptr<uint8_t[]> PixelStore::Take(size_t bytes)
{
    std::shared_ptr<uint8_t[]> buffer;
    Take(bytes, std::span(&buffer, 1));
    return buffer;
}

void PixelStore::Take(size_t bytes, std::span<std::shared_ptr<uint8_t[]>> out)
{
    if (bytes > LargestPiece) {
        for (auto& buffer : out)
            buffer = std::make_shared_for_overwrite<uint8_t[]>(bytes);
        return;
    }
    const size_t rounded = CountBytes + ((bytes + PieceAlignment - 1) & ~(PieceAlignment - 1));
    // The blocks filled on the way are let go of after the lock, as their return takes it; room
    // for all of them is made first, so that noting one never fails.
    struct ReleaseAfter {
        FullBlocks blocks;
        ~ReleaseAfter()
        {
            for (BlockHeader* block : blocks)
                Release(block);
        }
    } full;
    full.blocks.reserve(out.size() / (BlockBytes / rounded) + 2);
    std::lock_guard guard(lock_);
    for (auto& buffer : out)
        buffer = Carve(rounded, full.blocks);
}

std::shared_ptr<uint8_t[]> PixelStore::Carve(size_t rounded, FullBlocks& full)
{
    if (!current_ || used_ + rounded > MappedBytes) {
        BlockHeader* fresh = NewBlock();
        if (current_)
            full.push_back(current_);
        current_ = fresh;
        used_ = PieceAlignment;  // the header's line
    }
    uint8_t* room = reinterpret_cast<uint8_t*>(current_) + used_;
    used_ += rounded;
    current_->holders.fetch_add(1, std::memory_order_relaxed);
    // A holder count of its own per buffer, so that copy-on-write sees who shares this buffer only.
    return std::shared_ptr<uint8_t[]>(room + CountBytes, KeepPiece{}, CountRoom<uint8_t>(current_, room, CountBytes));
}

// Called with lock_ held.
PixelStore::BlockHeader* PixelStore::NewBlock()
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
    return new (memory.release()) BlockHeader{{1}, weak_from_this()};
}

void PixelStore::Unmap::operator()(uint8_t* block) const
{
    ::munmap(block, MappedBytes);
}

void PixelStore::Release(BlockHeader* block) noexcept
{
    if (block->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const std::shared_ptr<PixelStore> store = block->store.lock();
    block->~BlockHeader();
    Block memory(reinterpret_cast<uint8_t*>(block));
    if (store)
        store->KeepOrFree(std::move(memory));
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
