/*
 * Raises the needed version for a sorted global map or aspect ratio.
 */
#include "gif/GIFHeader.h"

namespace gif {

int TGIFHeader::RequiredVersion() const
{
    return colorMap_.Sorted() || descriptor_.AspectRatio != 0 ? 2 : 1;
}

} // namespace gif
