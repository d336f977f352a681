/*
 * Releases HarfBuzz fonts and buffers through the library, dropping the owner's one reference.
 */
#include "surface/shaping/HarfBuzzHandles.h"

#include <hb.h>

namespace surface {

void HbFontDeleter::operator()(hb_font_t* f) const
{
    hb_font_destroy(f);
}

void HbBufferDeleter::operator()(hb_buffer_t* b) const
{
    hb_buffer_destroy(b);
}

} // namespace surface
