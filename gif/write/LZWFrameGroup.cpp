/*
 * Encodes two or more suitable frames together, each into its own stream, and lets a second thread
 * work through alternate batches of such groups. The threads pass a slot back and forth by its
 * ready flag, guarded by lock_ and announced through changed_: Work fills a slot that is not
 * ready, Await blocks until it is, and HandBack releases it for the next batch.
 */
#include "gif/write/LZWFrameGroup.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

namespace gif {

int LZWFrameGroup::GroupSize(const LZWFrame* frames, int count)
{
    int group = 0;
    // Stops at the first frame that cannot join. A lone frame counts as 0, and Encode then writes
    // nothing.
    while (group < count && group < TLZWEncoder::MaxGroup && TLZWEncoder::CanGroup(frames[group]))
        ++group;
    return group < 2 ? 0 : group;
}

int LZWFrameGroup::Encode(const LZWFrame* frames, int count)
{
    const int group = GroupSize(frames, count);
    if (group > 0)
        EncodeGroup(frames, group);
    return group;
}

void LZWFrameGroup::EncodeGroup(const LZWFrame* frames, int group)
{
    std::array<std::optional<TLZWEncoder>, Most> encoders;
    std::array<TLZWEncoder*, Most> encoderPointers{};
    std::array<OutputStream*, Most> outPointers{};
    for (size_t k = 0; k < size_t(group); ++k) {
        encoderPointers[k] = &encoders[k].emplace(tables_[k]);
        out_[k].Seek(0);
        outPointers[k] = &out_[k];
    }
    TLZWEncoder::CompressGroup(encoderPointers.data(), outPointers.data(), frames, group);
}

LZWGroupPipeline::LZWGroupPipeline(const LZWFrame* frames, std::vector<Group> groups)
    : frames_(frames), groups_(std::move(groups))
{
    if (groups_.size() <= Batch || std::thread::hardware_concurrency() < 2)
        return;
    for (Slot& slot : slots_)
        slot.starts.reserve(Batch * size_t(TLZWEncoder::MaxGroup) + 1);
    try {
        worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No second thread (a process or memory limit): the save goes on, all on this thread.
    }
}

LZWGroupPipeline::~LZWGroupPipeline()
{
    if (!worker_.joinable())
        return;
    {
        // Set under the lock, so that the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard hold(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void LZWGroupPipeline::Work()
{
    // Takes the second batch, the fourth and so on; the last may be shorter.
    for (size_t from = Batch; from < groups_.size(); from += 2 * Batch) {
        Slot& slot = SlotOf(from);
        {
            std::unique_lock hold(lock_);
            changed_.wait(hold, [&] { return stop_ || !slot.ready; });
            if (stop_)
                return;
        }
        try {
            EncodeBatch(slot, from, std::min(from + Batch, groups_.size()));
        } catch (...) {
            // An exception leaving the thread would end the program. It is kept in the slot, which
            // still becomes ready, so Await does not block forever.
            slot.error = std::current_exception();
        }
        {
            std::lock_guard hold(lock_);
            slot.ready = true;
        }
        changed_.notify_all();
    }
}

void LZWGroupPipeline::EncodeBatch(Slot& slot, size_t from, size_t to)
{
    slot.bytes.Seek(0);
    // Holds one entry more than there are frames: sizes 10 and 20 give 0, 10, 30, so each frame
    // ends where the next starts.
    slot.starts.assign(1, 0);
    for (size_t n = from; n < to; ++n) {
        const Group& g = groups_[n];
        slot.groupStarts[n - from] = slot.starts.size() - 1;
        slot.group.EncodeGroup(frames_ + g.first, g.count);
        for (int k = 0; k < g.count; ++k) {
            slot.bytes.Write(slot.group.Data(k), slot.group.Size(k));
            slot.starts.push_back(slot.bytes.Position());
        }
    }
}

LZWGroupPipeline::Slot& LZWGroupPipeline::Await(size_t n)
{
    Slot& slot = SlotOf(n);
    std::unique_lock hold(lock_);
    changed_.wait(hold, [&] { return slot.ready; });
    return slot;
}

LZWGroupPipeline::HandBack::~HandBack()
{
    if (pipeline == nullptr)
        return;
    {
        std::lock_guard hold(pipeline->lock_);
        // Both fields are reset before the worker can see the slot as free.
        slot.ready = false;
        slot.error = nullptr;
    }
    pipeline->changed_.notify_all();
}

} // namespace gif
