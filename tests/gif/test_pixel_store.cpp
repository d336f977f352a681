#include "gif/PixelStore.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using gif::PixelStore;

constexpr size_t Frame = 6400;  // a 160 x 40 frame
constexpr size_t PerBlock = PixelStore::BlockBytes / Frame;

std::vector<std::shared_ptr<uint8_t[]>> TakeFrames(PixelStore& store, size_t count)
{
    std::vector<std::shared_ptr<uint8_t[]>> frames;
    for (size_t i = 0; i < count; ++i)
        frames.push_back(store.Take(Frame));
    return frames;
}

TEST(PixelStore, BuffersAreSeparateAlignedAndEachCountsOnlyItsOwnHolders)
{
    auto store = std::make_shared<PixelStore>();
    auto frames = TakeFrames(*store, 3);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(frames[i].get()) % PixelStore::PieceAlignment, 0u);
        std::memset(frames[i].get(), int(i + 1), Frame);
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i][0], i + 1);
        EXPECT_EQ(frames[i][Frame - 1], i + 1);
    }
    // Copy-on-write looks at this count: buffers of one block must not look shared.
    EXPECT_EQ(frames[0].use_count(), 1);
    const auto sharer = frames[0];
    EXPECT_EQ(frames[0].use_count(), 2);
    EXPECT_EQ(frames[1].use_count(), 1);
    EXPECT_EQ(store->BlocksInUse(), 1u);
}

// Many at once, as a scroll's frames are taken: over several blocks, and above the largest piece.
TEST(PixelStore, BuffersTakenAtOnceAreThoseTakenOneByOne)
{
    for (const size_t bytes : {Frame, PixelStore::LargestPiece + 1}) {
        SCOPED_TRACE(bytes);
        auto store = std::make_shared<PixelStore>();
        const auto single = store->Take(bytes);
        std::vector<std::shared_ptr<uint8_t[]>> frames(3 * PerBlock + 5);
        store->Take(bytes, frames);
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_NE(frames[i], nullptr);
            if (bytes <= PixelStore::LargestPiece) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(frames[i].get()) % PixelStore::PieceAlignment, 0u);
            }
            std::memset(frames[i].get(), int(i % 251), bytes);
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(frames[i][0], i % 251) << i;
            ASSERT_EQ(frames[i][bytes - 1], i % 251) << i;
            ASSERT_EQ(frames[i].use_count(), 1) << i;
        }
        if (bytes <= PixelStore::LargestPiece) {
            EXPECT_GE(store->BlocksInUse(), 4u);
        }
        frames.clear();
        EXPECT_LE(store->SpareBlocks(), store->BlocksInUse());
        EXPECT_EQ(single.use_count(), 1);
    }
}

TEST(PixelStore, BlocksComeBackForTheNextPictureAndFollowItsSize)
{
    auto store = std::make_shared<PixelStore>();
    auto first = TakeFrames(*store, 4 * PerBlock);
    const size_t blocks = store->BlocksInUse();
    EXPECT_GE(blocks, 4u);
    // The next picture is built while the first is still shown.
    auto second = TakeFrames(*store, 4 * PerBlock);
    EXPECT_EQ(store->SpareBlocks(), 0u);
    first.clear();
    EXPECT_GE(store->SpareBlocks(), blocks - 1);
    // The third picture writes into the first one's blocks.
    const size_t spare = store->SpareBlocks();
    auto third = TakeFrames(*store, PerBlock);
    EXPECT_LT(store->SpareBlocks(), spare);
    // Once only a small picture is alive, no more blocks wait than are in use.
    second.clear();
    EXPECT_LE(store->SpareBlocks(), store->BlocksInUse());
    EXPECT_EQ(third[PerBlock - 1].use_count(), 1);
}

// A block the store does not keep goes back to the system at once, not into the allocator's
// free lists: after a large picture, a small one takes little memory whatever the allocator keeps.
TEST(PixelStore, ABlockNotKeptIsReturnedToTheSystem)
{
    uint8_t* piece = nullptr;
    {
        auto store = std::make_shared<PixelStore>();
        const auto buffer = store->Take(Frame);
        piece = buffer.get();
        std::memset(piece, 1, Frame);
    }
    const auto pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    const int result = ::mincore(reinterpret_cast<void*>(uintptr_t(piece) & ~(pageSize - 1)), 1, &resident);
    const int error = errno;
    EXPECT_EQ(result, -1) << "the block's page is still mapped";
    EXPECT_EQ(error, ENOMEM);
}

TEST(PixelStore, LargeBuffersStandAloneAndBuffersOutliveTheirStore)
{
    auto store = std::make_shared<PixelStore>();
    const auto large = store->Take(PixelStore::LargestPiece + 1);
    EXPECT_EQ(store->BlocksInUse(), 0u);
    auto small = store->Take(Frame);
    std::memset(small.get(), 7, Frame);
    store.reset();
    EXPECT_EQ(small[Frame - 1], 7);
    large[PixelStore::LargestPiece] = 1;
}

// Frames are cut on two threads at once, and pictures are let go of on any thread.
TEST(PixelStore, TakesAndReturnsFromTwoThreads)
{
    auto store = std::make_shared<PixelStore>();
    const auto work = [&store](uint8_t mark) {
        for (int round = 0; round < 5; ++round) {
            auto frames = TakeFrames(*store, 2 * PerBlock);
            for (auto& frame : frames)
                frame[0] = mark;
            for (const auto& frame : frames)
                ASSERT_EQ(frame[0], mark);
        }
    };
    std::thread other(work, uint8_t(1));
    work(2);
    other.join();
    EXPECT_LE(store->SpareBlocks(), store->BlocksInUse());
}

} // namespace
