#include "gif/GIFHeader.h"

int TGIFHeader::RequiredVersion() const
{
    return colorMap_.Sorted() || descriptor_.AspectRatio != 0 ? 2 : 1;
}
