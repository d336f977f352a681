/*
 * Passes a block's warning on to the image that owns it.
 */
#include "gif/GIFItem.h"

#include "gif/GIFImage.h"

namespace gif {

void TGIFItem::ReportWarning(const QString& text) const
{
    image_->ReportWarning(text);
}

} // namespace gif
