#include "render/Stamp.h"

#include "gif/GIFImage.h"

#include <algorithm>
#include <memory>

namespace render {

void StampFrame(gif::TGIFImage& image, int64_t delay)
{
    const int count = image.FrameCount();
    StampFrame(image.FrameAt(count - 1), delay, count == 1);
}

void StampFrame(gif::TGIFSubImage& frame, int64_t delay, bool first)
{
    if (first) {
        auto loop = std::make_unique<gif::TGIFAppExtNSLoop>(frame);
        loop->SetLoopCount(0);
        frame.AddExtension(std::move(loop));
    }
    auto control = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
    // The field holds 16 bits; keeping only the low ones would turn 65536 into no delay at all.
    control->SetDelayTime(int(std::clamp<int64_t>(delay, 0, 65535)));
    frame.AddExtension(std::move(control));
    frame.DropBitmap();
}

} // namespace render
