#pragma once
#include "gif/write/LZWDictionary.h"
#include "gif/write/LZWEncoder.h"
#include "gif/Stream.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace gif {

// Image data of consecutive frames made in one pass (TLZWEncoder::CompressGroup) and kept until
// the file writer gets to each of them; every frame's bytes are those Compress writes for it.
// The tables live as long as the group, so a save sizes them once.
class LZWFrameGroup {
public:
    // How many frames from frames[0] on Encode takes: 0 (frames[0] is to be encoded alone), or
    // 2..MaxGroup when frames[0] and the frames after it that TLZWEncoder::CanGroup takes number
    // at least two.
    static int GroupSize(const LZWFrame* frames, int count);

    // Encodes the frames GroupSize gives. Returns how many were encoded.
    int Encode(const LZWFrame* frames, int count);
    // Encodes frames[0..group), group as GroupSize gave it for them.
    void EncodeGroup(const LZWFrame* frames, int group);

    // The image data of the k-th frame of the last Encode (k below its result).
    const uint8_t* Data(int k) const { return out_[size_t(k)].Bytes().data(); }
    size_t Size(int k) const { return out_[size_t(k)].Position(); }

private:
    static constexpr size_t Most = size_t(TLZWEncoder::MaxGroup);

    std::array<LZWDictionary, Most> tables_;
    std::array<MemoryStream, Most> out_;  // reused: the bytes of the last Encode end at Position()
};

// The frame groups of a save, encoded by the saving thread and a second one in turns: the groups
// go in batches of Batch, and the second thread takes every other batch, ahead of the writer,
// into buffers of its own, while the writer encodes the rest as it reaches them and writes
// everything in file order. A buffer passes from one thread to the other under a lock held only
// for the hand-over, never while a frame is encoded, so the writer waits only when it reaches a
// batch before the second thread is done with it.
class LZWGroupPipeline {
public:
    static constexpr size_t Batch = 8;  // groups: about 24 frames to a hand-over
    static constexpr size_t Slots = 4;  // batches the second thread may be ahead by

    struct Group {
        int first = 0;  // frame index
        int count = 0;  // as LZWFrameGroup::GroupSize gives it, 2..MaxGroup
    };

    // The image data of a group's frames as the second thread left them.
    class Encoded {
    public:
        const uint8_t* Data(int k) const { return bytes_ + starts_[k]; }
        size_t Size(int k) const { return starts_[k + 1] - starts_[k]; }

    private:
        friend class LZWGroupPipeline;
        Encoded(const uint8_t* bytes, const size_t* starts) : bytes_(bytes), starts_(starts) {}
        const uint8_t* bytes_;
        const size_t* starts_;  // of each frame in bytes_, and the end of the last
    };

    // frames stays valid and unchanged while the pipeline lives. With a single batch, or when no
    // thread can be started, the saving thread encodes every group.
    LZWGroupPipeline(const LZWFrame* frames, std::vector<Group> groups);
    ~LZWGroupPipeline();
    LZWGroupPipeline(const LZWGroupPipeline&) = delete;
    LZWGroupPipeline& operator=(const LZWGroupPipeline&) = delete;

    // Calls use(group) with group n encoded, as a const LZWFrameGroup& or a const Encoded&, both
    // with Data(k) and Size(k); n counts up from 0 in order. An error of the encoding is raised
    // here.
    template <class UseGroup>
    void Use(size_t n, UseGroup&& use)
    {
        const Group& g = groups_.at(n);
        if ((n / Batch) % 2 == 0 || !worker_.joinable()) {
            own_.EncodeGroup(frames_ + g.first, g.count);
            use(own_);
            return;
        }
        Slot& slot = n % Batch == 0 ? Await(n) : SlotOf(n);
        // The slot goes back to the second thread after the batch's last group, used or failed.
        const HandBack back(n % Batch == Batch - 1 || n + 1 == groups_.size() ? this : nullptr, slot);
        if (slot.error)
            std::rethrow_exception(slot.error);
        use(Encoded(slot.bytes.Bytes().data(), slot.starts.data() + slot.groupStarts[n % Batch]));
    }

private:
    struct Slot {
        LZWFrameGroup group;                      // the second thread's tables
        MemoryStream bytes;                       // the batch's frames one after another
        std::vector<size_t> starts;               // of each frame in bytes, and the end of the last
        std::array<size_t, Batch> groupStarts{};  // index in starts of each group's first frame
        bool ready = false;                       // encoded, not yet used
        std::exception_ptr error;
    };

    // Hands the slot back when made with a pipeline, on leaving the scope.
    struct HandBack {
        HandBack(LZWGroupPipeline* pipeline, Slot& slot) : pipeline(pipeline), slot(slot) {}
        ~HandBack();
        HandBack(const HandBack&) = delete;
        HandBack& operator=(const HandBack&) = delete;
        LZWGroupPipeline* pipeline;
        Slot& slot;
    };

    void Work();
    void EncodeBatch(Slot& slot, size_t from, size_t to);
    Slot& SlotOf(size_t n) { return slots_[(n / Batch / 2) % Slots]; }
    // Waits until the second thread has encoded the batch of group n and returns its slot.
    Slot& Await(size_t n);

    const LZWFrame* frames_;
    const std::vector<Group> groups_;
    LZWFrameGroup own_;  // the saving thread's groups
    std::array<Slot, Slots> slots_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::thread worker_;  // last: it goes first
};

} // namespace gif
