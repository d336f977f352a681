#pragma once
#include <memory>

struct hb_font_t;
struct hb_buffer_t;

namespace surface {

// Owners of HarfBuzz objects, destroyed through HarfBuzz; the header stays free of hb.h.
struct HbFontDeleter {
    void operator()(hb_font_t* f) const;
};
struct HbBufferDeleter {
    void operator()(hb_buffer_t* b) const;
};
using HbFont = std::unique_ptr<hb_font_t, HbFontDeleter>;
using HbBuffer = std::unique_ptr<hb_buffer_t, HbBufferDeleter>;

} // namespace surface
