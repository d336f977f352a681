// The colour maps of a picture whose frames all share one pair of colours, unified from the
// counts the frames took as they were loaded.
#include "gif/color/ColorMapOptimizer.h"

#include "gif/GIFImage.h"
#include "gif/color/IndexRemap.h"

#include <limits>

namespace gif {

bool TColorMapOptimizer::UnifySharedPair()
{
    if (image_->Empty() || image_->GlobalColorMap().Count() > 0)
        return false;
    const TGIFColorMap& firstMap = image_->FrameAt(0).ColorMap();
    if (firstMap.Count() != 2 || firstMap.Data()[0] == firstMap.Data()[1])
        return false;
    const surface::Color pair[2] = {firstMap.Data()[0], firstMap.Data()[1]};
    int64_t totals[2] = {0, 0};
    for (const auto& frame : image_->Images()) {
        const TGIFColorMap& map = frame->ColorMap();
        const std::span<const uint32_t> counts = frame->LoadedIndexCounts();
        if (frame->Empty() || (frame->Transparent() && frame->ControlExtension()) || counts.size() != 2 ||
            map.Count() != 2 || map.Data()[0] != pair[0] || map.Data()[1] != pair[1])
            return false;
        totals[0] += counts[0];
        totals[1] += counts[1];
    }
    if (totals[0] == totals[1] || totals[0] + totals[1] > std::numeric_limits<int32_t>::max())
        return false;

    // The more used colour first; one no pixel uses is left out.
    const int first = totals[1] > totals[0] ? 1 : 0;
    newColors_[0] = pair[first];
    newColors_[1] = pair[1 - first];
    finalCount_ = totals[1 - first] > 0 ? 2 : 1;
    transparencyUsed_ = false;
    newTransparentIndex_ = 0;
    for (const auto& frame : image_->Images())
        frame->ColorMap().Clear();
    TGIFColorMap& global = image_->GlobalColorMap();
    global.ImportTriples(newColors_.data(), finalCount_);
    global.SetSorted(true);
    // Frames keep their indices, and stay shared with any copy, unless the second colour of the
    // pair came first.
    if (first == 1) {
        std::array<uint8_t, 256> swap{};
        swap[0] = 1;
        for (const auto& frame : image_->Images())
            RemapIndices(frame->Data(), frame->DataSize(), swap);
    }
    return true;
}

} // namespace gif
