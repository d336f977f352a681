#pragma once
#include "surface/CodeRanges.h"
#include "surface/GlyphStrike.h"

#include <functional>

namespace surface {

// A fallback strike as a text face tries it: the characters its face maps are known from the
// font's facts, so the face is opened only when a character it maps is first wanted. A text
// that needs one fallback opens that one alone.
class FallbackStrike {
public:
    using Open = std::function<GlyphStrike&()>;

    // maps outlives the strike.
    FallbackStrike(const CodeRanges& maps, Open open) : maps_(&maps), open_(std::move(open)) {}
    // A strike open already, asked directly.
    explicit FallbackStrike(GlyphStrike& opened) : strike_(&opened) {}

    // False only when the strike surely does not draw the character.
    bool MayDraw(char32_t codePoint) const { return strike_ || maps_->Contains(codePoint); }
    GlyphStrike& Strike()
    {
        if (!strike_)
            strike_ = &open_();
        return *strike_;
    }

private:
    const CodeRanges* maps_ = nullptr;
    Open open_;
    GlyphStrike* strike_ = nullptr;
};

} // namespace surface
