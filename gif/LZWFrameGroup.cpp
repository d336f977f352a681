/*
 * Encodes the leading frames that can share a pass, each with its own table and output stream, and
 * returns how many it took.
 */
#include "gif/LZWFrameGroup.h"

#include <optional>

namespace gif {

int LZWFrameGroup::Encode(const LZWFrame* frames, int count)
{
    int group = 0;
    while (group < count && group < TLZWEncoder::MaxGroup && TLZWEncoder::CanGroup(frames[group]))
        ++group;
    // A result of 0 means nothing was encoded, so even the first frame is still to be done.
    if (group < 2)
        return 0;

    std::array<std::optional<TLZWEncoder>, Most> encoders;
    std::array<TLZWEncoder*, Most> encoderPointers{};
    std::array<OutputStream*, Most> outPointers{};
    for (size_t k = 0; k < size_t(group); ++k) {
        encoderPointers[k] = &encoders[k].emplace(tables_[k]);
        out_[k].Seek(0);
        outPointers[k] = &out_[k];
    }
    TLZWEncoder::CompressGroup(encoderPointers.data(), outPointers.data(), frames, group);
    return group;
}

} // namespace gif
