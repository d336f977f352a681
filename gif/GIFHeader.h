#pragma once
#include "gif/GIFColorMap.h"
#include "gif/GIFItem.h"

#include <cstdint>

namespace gif {

// Logical screen descriptor in its file form.
struct ScreenDescriptor {
    uint16_t ScreenWidth = 0;   // pixels
    uint16_t ScreenHeight = 0;  // pixels
    // bit 7 global table flag, bits 6-4 colour resolution, bit 3 sort flag, bits 2-0 global table size
    uint8_t PackedFields = 0;
    uint8_t BackgroundColorIndex = 0;
    uint8_t AspectRatio = 0;  // 0: no aspect ratio given
};

// The logical screen and the global colour map.
class TGIFHeader : public TGIFItem {
public:
    explicit TGIFHeader(TGIFImage& image) : TGIFItem(image), colorMap_(image) {}

    ScreenDescriptor& Descriptor() { return descriptor_; }
    const ScreenDescriptor& Descriptor() const { return descriptor_; }
    TGIFColorMap& ColorMap() { return colorMap_; }
    const TGIFColorMap& ColorMap() const { return colorMap_; }

    // 2 when the global map is flagged sorted or an aspect ratio is given.
    int RequiredVersion() const override;

private:
    ScreenDescriptor descriptor_;
    TGIFGlobalColorMap colorMap_;
};

} // namespace gif
