/*
 * Turns an emoji sequence into one two-colour glyph and remembers the outcome. Picture looks the
 * text up and calls Make on a first request; Make shapes the text, checks that a single visible
 * glyph came out, loads it in colour and scales it. Make reuses one buffer and the strike's face,
 * so it first clears the one and sets the size of the other.
 */
#include "surface/emoji/EmojiPictures.h"

#include <hb-ft.h>
#include <hb.h>

namespace surface {

EmojiPictures::EmojiPictures(GlyphStrike& strike, int cellHeight)
    : strike_(strike), cellHeight_(cellHeight), buffer_(hb_buffer_create())
{
    // The HarfBuzz font takes its scale from the face's active size, so this precedes its
    // creation.
    strike_.ActivateSize();
    font_.reset(hb_ft_font_create_referenced(strike_.Face()));
}

EmojiPictures::~EmojiPictures() = default;

const Glyph* EmojiPictures::Picture(QStringView sequence)
{
    // A failed sequence is stored as nullopt, so it is not shaped again.
    auto it = pictures_.find(sequence);
    if (it == pictures_.end())
        it = pictures_.emplace(sequence.toString(), Make(sequence)).first;
    return it->second ? &*it->second : nullptr;
}

std::optional<Glyph> EmojiPictures::Make(QStringView sequence)
{
    hb_buffer_t* buffer = buffer_.get();
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(sequence.utf16()), int(sequence.size()), 0,
                        int(sequence.size()));
    hb_buffer_guess_segment_properties(buffer);
    strike_.ActivateSize();
    hb_shape(font_.get(), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    // One glyph with an advance, beside any blank ones (a joiner the rules left in place).
    unsigned picture = 0;
    int drawn = 0;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph index, and 0 is the face's missing glyph.
        if (infos[i].codepoint == 0)
            return std::nullopt;
        if (positions[i].x_advance != 0) {
            picture = infos[i].codepoint;
            ++drawn;
        }
    }
    const FT_Face face = strike_.Face();
    if (drawn != 1 || FT_Load_Glyph(face, picture, FT_LOAD_COLOR) != 0 ||
        face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA)
        return std::nullopt;
    // The bitmap belongs to the face's glyph slot, which the next load overwrites, so it is scaled
    // at once.
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    return TwoColorPicture({bitmap.buffer, int(bitmap.width), int(bitmap.rows), bitmap.pitch}, cellHeight_);
}

} // namespace surface
