#pragma once
#include <cstdint>

namespace gif {
class TGIFImage;
class TGIFSubImage;
}

namespace render {

// Gives the image's last frame a graphic control extension with this delay (hundredths of a
// second, clamped to the field's 0..65535), preceded on the image's first frame by the looping
// extension (loop count 0, repeat for ever), and drops the frame's cached picture so that a
// long animation holds only indexed pixels. The image must have at least one frame.
void StampFrame(gif::TGIFImage& image, int64_t delay);
// The same for a frame not appended yet, that will be the image's first when `first` is set.
void StampFrame(gif::TGIFSubImage& frame, int64_t delay, bool first);

} // namespace render
