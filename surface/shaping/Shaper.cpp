/*
 * Shapes runs of complex scripts into placed glyphs and keeps the results by text. Shape finds the
 * run's script, takes the first strike that CanShape accepts and passes it to ShapeWith, which
 * runs HarfBuzz and fits the glyphs into the line box. ShapedRun holds pointers to the strike's
 * glyphs and copies them when first drawn, so the strikes must outlive the kept runs. The
 * functions in detail decide where ForEachShapingRun ends a run.
 */
#include "surface/shaping/Shaper.h"

#include "surface/CodePoints.h"

#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>

namespace surface {
namespace {

constexpr char32_t ZeroWidthNonJoiner = 0x200C, ZeroWidthJoiner = 0x200D, DottedCircle = 0x25CC;
constexpr size_t KeptRuns = 4096;  // shaped runs kept before the store starts afresh

hb_script_t ScriptOf(char32_t c)
{
    return hb_unicode_script(hb_unicode_funcs_get_default(), c);
}

int Pixels(hb_position_t v)
{
    // Halves go up: 96 (1.5 pixels) gives 2, and -96 gives -1.
    return (v + 32) >> 6;  // 26.6 fixed point, rounded
}

// Marks stay after their base in drawing order; a right-to-left run's clusters come back into
// reading order, each with its marks behind it.
QString ReadingOrder(QStringView visual)
{
    // HarfBuzz expects reading order, while runs arrive in drawing order. With m a mark on B, the
    // visual text B m A becomes A B m.
    std::vector<QStringView> clusters;
    qsizetype start = 0, i = 0;
    while (i < visual.size()) {
        const qsizetype at = i;
        char32_t c = visual[i].unicode();
        if (QChar::isHighSurrogate(char16_t(c)) && i + 1 < visual.size() &&
            QChar::isLowSurrogate(visual[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(char16_t(c), visual[i + 1].unicode());
            ++i;
        }
        ++i;
        // A cluster closes when the next base appears; at > start keeps a leading character from
        // closing an empty one.
        if (at > start && !IsMark(c) && QChar::category(c) != QChar::Mark_SpacingCombining) {
            clusters.push_back(visual.mid(start, at - start));
            start = at;
        }
    }
    // No base follows the last cluster, so it is added here.
    clusters.push_back(visual.mid(start));
    QString logical;
    logical.reserve(visual.size());
    for (auto it = clusters.rbegin(); it != clusters.rend(); ++it)
        logical.append(*it);
    return logical;
}

// The run's script: that of its first character that belongs to one.
hb_script_t RunScript(QStringView run)
{
    // Stays invalid when the run holds only common and inherited characters; Shape then returns
    // null.
    hb_script_t script = HB_SCRIPT_INVALID;
    ForEachCodePoint(run, [&](char32_t c) {
        const hb_script_t s = ScriptOf(c);
        if (script == HB_SCRIPT_INVALID && s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED)
            script = s;
    });
    return script;
}

} // namespace

namespace detail {
unsigned ScriptOf(char32_t c)
{
    return unsigned(surface::ScriptOf(c));
}

bool ContinuesShapingRun(char32_t c, unsigned runScript)
{
    // Joiners and the dotted circle are accepted before the script test, as they belong to no
    // single script and would otherwise split a run.
    if (c == ZeroWidthNonJoiner || c == ZeroWidthJoiner || c == DottedCircle)
        return true;
    const unsigned script = ScriptOf(c);
    if (script == unsigned(HB_SCRIPT_INHERITED))
        return true;
    if (script == unsigned(HB_SCRIPT_COMMON) || runScript == unsigned(HB_SCRIPT_COMMON))
        return NeedsShaping(c);  // the dandas and signs the Indic scripts share
    return script == runScript;
}
} // namespace detail

Shaper::Shaper(int ascent, int cellHeight)
    : ascent_(ascent), cellHeight_(cellHeight), buffer_(hb_buffer_create())
{
}

Shaper::~Shaper() = default;

Shaper::StrikeFont& Shaper::FontOf(GlyphStrike& strike)
{
    // Creates an empty entry on first use. References into a std::map survive later insertions, so
    // callers may hold the result.
    StrikeFont& font = fonts_[&strike];
    if (!font.font) {
        // The font takes its scale from the face's active size, and reads advances as drawn.
        strike.ActivateSize();
        font.font.reset(hb_ft_font_create_referenced(strike.Face()));
        hb_ft_font_set_load_flags(font.font.get(), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO);
    }
    return font;
}

bool Shaper::CanShape(GlyphStrike& strike, QStringView run, unsigned script)
{
    StrikeFont& font = FontOf(strike);
    // Whether the face has rules depends only on the script, so that answer is kept; character
    // coverage differs by run and is tested every time.
    const auto known = font.laysOut.find(script);
    bool laysOut = false;
    if (known != font.laysOut.end()) {
        laysOut = known->second;
    } else {
        hb_tag_t tags[HB_OT_MAX_TAGS_PER_SCRIPT];
        // Goes in as the capacity of tags and comes back as the number filled in; a script may
        // have an older and a newer OpenType tag.
        unsigned count = HB_OT_MAX_TAGS_PER_SCRIPT;
        hb_ot_tags_from_script_and_language(hb_script_t(script), HB_LANGUAGE_INVALID, &count, tags, nullptr,
                                            nullptr);
        hb_face_t* face = hb_font_get_face(font.font.get());
        for (const hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
            unsigned index = 0;
            hb_tag_t chosen = 0;
            // True only when one of the requested tags is found; a fallback to the face's default
            // script yields false. Rules in either table are enough.
            laysOut = laysOut || hb_ot_layout_table_select_script(face, table, count, tags, &index, &chosen);
        }
        font.laysOut.emplace(script, laysOut);
    }
    if (!laysOut)
        return false;
    bool covered = true;
    ForEachCodePoint(run, [&](char32_t c) {
        if (covered && !DrawsNothing(c) && c != DottedCircle)
            covered = FT_Get_Char_Index(strike.Face(), c) != 0;
    });
    return covered;
}

ShapedRun Shaper::ShapeWith(GlyphStrike& strike, QStringView run, unsigned script)
{
    const hb_direction_t direction = hb_script_get_horizontal_direction(hb_script_t(script));
    const QString text = direction == HB_DIRECTION_RTL ? ReadingOrder(run) : run.toString();
    hb_buffer_t* buffer = buffer_.get();
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()), 0,
                        int(text.size()));
    hb_buffer_set_script(buffer, hb_script_t(script));
    hb_buffer_set_direction(buffer, direction);
    // Fills in only what is still unset, such as the language, so the script and direction above
    // stand.
    hb_buffer_guess_segment_properties(buffer);
    // FontOf activates the size only when it creates the font, so it is set here for every run.
    strike.ActivateSize();
    hb_shape(FontOf(strike).font.get(), buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<ShapedRun::Placed> placed;
    hb_position_t pen = 0;
    // Lines the strike's baseline up with the line's: ascents of 12 and 10 move its glyphs down by
    // 2. HarfBuzz offsets grow upwards and rows downwards, hence the subtraction of y_offset
    // below.
    const int baseline = ascent_ - strike.Ascent();
    for (unsigned i = 0; i < count; ++i) {
        const Glyph& source = strike.GlyphAt(infos[i].codepoint);
        if (!source.missing && source.width > 0)
            placed.push_back(
                {&source, Pixels(pen + positions[i].x_offset), baseline - Pixels(positions[i].y_offset)});
        // The pen sums unrounded advances, so rounding errors do not build up along the run.
        // Glyphs without ink move it too.
        pen += positions[i].x_advance;
    }
    if (placed.empty())
        return ShapedRun({}, std::max(0, Pixels(pen)), cellHeight_);

    // The run as a whole moves right of its pen position and into the line box, so its marks
    // and subscripts keep their places against their bases.
    int inkLeft = 0, inkRight = 0, inkTop = cellHeight_, inkBottom = 0;
    for (const ShapedRun::Placed& p : placed) {
        inkLeft = std::min(inkLeft, p.source->left + p.right);
        inkRight = std::max(inkRight, p.source->left + p.right + p.source->width);
        inkTop = std::min(inkTop, p.source->top + p.down);
        inkBottom = std::max(inkBottom, p.source->top + p.down + p.source->height);
    }
    // The shift never pushes ink out at the opposite edge. With a cell of 16, ink from -3 to 14
    // moves down by min(3, 2) = 2, and ink from 1 to 18 moves up by min(2, 1) = 1; what still
    // sticks out is left to ClipToLine.
    int down = 0;
    if (inkTop < 0)
        down = std::min(-inkTop, std::max(0, cellHeight_ - inkBottom));
    else if (inkBottom > cellHeight_)
        down = -std::min(inkBottom - cellHeight_, inkTop);
    for (ShapedRun::Placed& p : placed) {
        p.right -= inkLeft;
        p.down += down;
    }
    return ShapedRun(std::move(placed), std::max(Pixels(pen), inkRight) - inkLeft, cellHeight_);
}

ShapedRun::ShapedRun(std::vector<Placed> placed, int width, int cellHeight)
    : placed_(std::move(placed)), width_(width), cellHeight_(cellHeight)
{
}

const std::vector<Glyph>& ShapedRun::Glyphs()
{
    if (!glyphs_) {
        std::vector<Glyph> glyphs;
        glyphs.reserve(placed_.size());
        for (const Placed& p : placed_) {
            // A copy, because the strike's glyph is shared by other runs. The advance is cleared
            // since the run's width stands for all its glyphs.
            Glyph g = *p.source;
            g.left += p.right;
            g.top += p.down;
            g.advance = 0;
            ClipToLine(g, cellHeight_);
            glyphs.push_back(std::move(g));
        }
        glyphs_ = std::move(glyphs);
    }
    return *glyphs_;
}

ShapedRun* Shaper::Shape(QStringView run, const std::vector<GlyphStrike*>& strikes)
{
    // The key is the text alone, so one Shaper must be given the same strikes throughout.
    if (const auto it = runs_.find(run); it != runs_.end())
        return it->second.get();
    // Clearing destroys every kept run, so a pointer returned earlier must not be held across a
    // call that may shape a new one.
    if (runs_.size() >= KeptRuns)
        runs_.clear();
    // The entry exists before shaping is tried, so a run that fails stays stored as null and is
    // not tried again.
    std::unique_ptr<ShapedRun>& shaped = runs_[run.toString()];
    const hb_script_t script = RunScript(run);
    if (script == HB_SCRIPT_INVALID)
        return nullptr;
    // The order of strikes is the order of preference.
    const auto strike =
        std::find_if(strikes.begin(), strikes.end(), [&](GlyphStrike* s) { return CanShape(*s, run, script); });
    if (strike != strikes.end())
        shaped = std::make_unique<ShapedRun>(ShapeWith(**strike, run, script));
    return shaped.get();
}

} // namespace surface
