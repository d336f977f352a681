#include "gif/LZWFrameGroup.h"

#include <optional>

int TLZWFrameGroup::Encode(const TLZWFrame* frames, int count)
{
    int group = 0;
    while (group < count && group < TLZWEncoder::MaxGroup && TLZWEncoder::CanGroup(frames[group]))
        ++group;
    if (group < 2)
        return 0;

    std::array<std::optional<TLZWEncoder>, Most> encoders;
    std::array<TLZWEncoder*, Most> encoderPointers{};
    std::array<TStream*, Most> outPointers{};
    for (size_t k = 0; k < size_t(group); ++k) {
        encoderPointers[k] = &encoders[k].emplace(Tables[k]);
        Out[k].Seek(0);
        outPointers[k] = &Out[k];
    }
    TLZWEncoder::CompressGroup(encoderPointers.data(), outPointers.data(), frames, group);
    return group;
}
