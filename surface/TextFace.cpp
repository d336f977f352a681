#include "surface/TextFace.h"

namespace surface {

TextFace::TextFace(GlyphStrike& primary, int heightLimit, Fallbacks fallbacks, Strikes shapers, EmojiSource emoji)
    : primary_(primary), heightLimit_(heightLimit), findFallbacks_(std::move(fallbacks)),
      findShapers_(std::move(shapers)), findEmoji_(std::move(emoji))
{
}

const Glyph* TextFace::EmojiPicture(QStringView sequence)
{
    if (!emojiSought_) {
        emojiSought_ = true;
        if (GlyphStrike* strike = findEmoji_ ? findEmoji_() : nullptr)
            emoji_ = std::make_unique<EmojiPictures>(*strike, CellHeight());
    }
    return emoji_ ? emoji_->Picture(sequence) : nullptr;
}

ShapedRun* TextFace::Shaped(QStringView run)
{
    if (!shapingStrikes_) {
        // The shaper takes the first strike that draws the whole run: every fallback is opened.
        std::vector<GlyphStrike*> strikes{&primary_};
        for (FallbackStrike& f : FallbacksOf())
            strikes.push_back(&f.Strike());
        if (findShapers_)
            for (GlyphStrike* s : findShapers_())
                if (std::find(strikes.begin(), strikes.end(), s) == strikes.end())
                    strikes.push_back(s);
        shapingStrikes_ = std::move(strikes);
        shaper_ = std::make_unique<Shaper>(Ascent(), CellHeight());
    }
    return shaper_->Shape(run, *shapingStrikes_);
}

std::vector<FallbackStrike>& TextFace::FallbacksOf()
{
    if (!fallbacks_)
        fallbacks_ = findFallbacks_();
    return *fallbacks_;
}

// An outlined box over the character height, one blank column after it.
Glyph TextFace::Box() const
{
    Glyph g;
    g.missing = true;
    g.height = std::max(1, CharacterHeight());
    g.width = std::max(3, (g.height + 1) / 2);
    g.top = CellHeight() - g.height;
    g.advance = g.width + 1;
    g.ink.assign(size_t(g.width * g.height), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (y == 0 || y == g.height - 1 || x == 0 || x == g.width - 1)
                g.ink[size_t(y * g.width + x)] = 1;
    return g;
}

// The chosen strike or the first fallback that draws the character; a glyph of it taller than
// the height asked for gives way to one within it from a fallback no taller than that height.
GlyphStrike* TextFace::SourceOf(char32_t codePoint)
{
    GlyphStrike* source = &primary_;
    if (!primary_.Draws(codePoint)) {
        source = nullptr;
        for (FallbackStrike& f : FallbacksOf())
            if (f.MayDraw(codePoint) && f.Strike().Draws(codePoint)) {
                source = &f.Strike();
                break;
            }
        if (!source)
            return nullptr;
    }
    if (source->GlyphOf(codePoint).InkHeight() <= heightLimit_)
        return source;
    for (FallbackStrike& f : FallbacksOf()) {
        if (!f.MayDraw(codePoint))
            continue;
        GlyphStrike& s = f.Strike();
        if (s.CharacterHeight() <= heightLimit_ && s.Draws(codePoint) && s.GlyphOf(codePoint).InkHeight() <= heightLimit_)
            return &s;
    }
    return source;
}

Glyph TextFace::Compose(char32_t codePoint)
{
    if (DrawsNothing(codePoint))
        return {};
    Glyph g;
    if (!primary_.Draws(codePoint) && QChar::category(codePoint) == QChar::Other_Control) {
        // Controls are blank: never a fallback's picture of one, at most a space.
        g = primary_.GlyphOf(codePoint).missing ? primary_.GlyphOf(U' ') : primary_.GlyphOf(codePoint);
        g.missing = false;
    } else {
        GlyphStrike* source = SourceOf(codePoint);
        if (!source)
            return Box();
        g = source->GlyphOf(codePoint);
        if (source != &primary_) {
            // Same baseline as the chosen strike, but inside its line box: ink that would stick
            // out is moved in.
            g.top += Ascent() - source->Ascent();
            g.top = std::max(0, std::min(g.top, CellHeight() - g.InkHeight()));
        }
    }
    ClipToLine(g, CellHeight());
    g.mark = IsMark(codePoint);
    return g;
}

const Glyph& TextFace::GlyphOf(char32_t codePoint)
{
    return glyphs_.Find(codePoint, [this](char32_t c) {
        Glyph g = Compose(c);
        KeepRows(g, primary_.KeptRows());
        return g;
    });
}

int TextFace::TextWidth(QStringView text)
{
    return LayOut<false>(*this, text, [](const Glyph&, int, int) {});
}

std::vector<char32_t> TextFace::MissingIn(QStringView text)
{
    std::vector<char32_t> missing;
    ForEachCodePoint(text, [&](char32_t c) {
        if (GlyphOf(c).missing && std::find(missing.begin(), missing.end(), c) == missing.end())
            missing.push_back(c);
    });
    return missing;
}

} // namespace surface
