#pragma once
#include "surface/Glyph.h"
#include "surface/GlyphStrike.h"
#include "surface/shaping/HarfBuzzHandles.h"
#include "surface/emoji/TwoColorPicture.h"

#include <QString>
#include <QStringView>

#include <map>
#include <memory>
#include <optional>

namespace surface {

// Emoji sequences as the one picture a colour emoji face draws for each: the face's layout rules
// join the sequence into one glyph, which is drawn as TwoColorPicture at the line box's height.
class EmojiPictures {
public:
    // The strike outlives the pictures.
    EmojiPictures(GlyphStrike& strike, int cellHeight);
    ~EmojiPictures();
    EmojiPictures(const EmojiPictures&) = delete;
    EmojiPictures& operator=(const EmojiPictures&) = delete;

    // The picture of the sequence, top at the line box's top; null when the face draws it as
    // several glyphs or lacks it. The pointer stays valid for the life of the pictures.
    const Glyph* Picture(QStringView sequence);

private:
    std::optional<Glyph> Make(QStringView sequence);

    GlyphStrike& strike_;
    int cellHeight_;
    HbFont font_;
    HbBuffer buffer_;
    std::map<QString, std::optional<Glyph>, std::less<>> pictures_;  // nullopt: no one picture
};

} // namespace surface
