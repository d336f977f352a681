#pragma once
// Writing an image in GIF file form. The model's classes write their own blocks (SaveToStream,
// WriteColorTable); this header holds the pieces that more than one of them needs.
#include "gif/GIFItem.h"
#include "gif/GIFList.h"
#include "gif/Stream.h"

#include <cstdint>

namespace gif {

// The block that ends every file: one byte 0x3B. Made for one write and dropped after it.
class TGIFTrailer : public TGIFItem {
public:
    static constexpr uint8_t Byte = 0x3B;
    using TGIFItem::TGIFItem;
    void SaveToStream(OutputStream& stream) const;
};

// Every extension of the list in order, in file form; also how a frame copy carries them over.
void SaveExtensionList(const TGIFExtensionList& extensions, OutputStream& stream);

} // namespace gif
