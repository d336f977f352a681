#pragma once
#include "gif/LZWDictionary.h"
#include "gif/LZWEncoder.h"
#include "gif/Stream.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace gif {

// Image data of consecutive frames made in one pass (TLZWEncoder::CompressGroup) and kept until
// the file writer gets to each of them; every frame's bytes are those Compress writes for it.
// The tables live as long as the group, so a save sizes them once.
class LZWFrameGroup {
public:
    // Encodes frames[0] together with the frames after it that TLZWEncoder::CanGroup takes,
    // up to MaxGroup, when there are at least two such frames. Returns how many were encoded:
    // 0 (frames[0] is to be encoded alone) or 2..MaxGroup.
    int Encode(const LZWFrame* frames, int count);

    // The image data of the k-th frame of the last Encode (k below its result).
    const uint8_t* Data(int k) const { return out_[size_t(k)].Bytes().data(); }
    size_t Size(int k) const { return out_[size_t(k)].Position(); }

private:
    static constexpr size_t Most = size_t(TLZWEncoder::MaxGroup);

    std::array<LZWDictionary, Most> tables_;
    std::array<MemoryStream, Most> out_;  // reused: the bytes of the last Encode end at Position()
};

} // namespace gif
