#include "gif/GIFItem.h"

#include "gif/GIFImage.h"

void TGIFItem::ReportWarning(const QString& text) const
{
    image_->ReportWarning(text);
}
