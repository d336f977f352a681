#include "surface/FontLibrary.h"

#include "surface/FontSubstitutes.h"
#include "surface/InflatedFile.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace surface {
namespace {

FT_Library InitFreeType()
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    return library;
}

// The size a strike is listed as: pixels to points, halves to the even neighbour.
int StrikePoints(int pixels)
{
    return int(std::nearbyint(pixels * 72.0 / ScreenPixelsPerInch()));
}

// The ink of a few letters: how many pixels are lit, and the glyphs themselves.
struct InkSample {
    int lit = 0;
    std::vector<int> glyphs;  // width, height and pixels of each letter in turn
    bool operator==(const InkSample&) const = default;
};

InkSample InkSampleOf(GlyphStrike& strike)
{
    InkSample sample;
    for (char32_t c : U"AHMWaegmow") {
        const Glyph& g = strike.GlyphOf(c);
        sample.lit += int(std::count(g.ink.begin(), g.ink.end(), uint8_t(1)));
        sample.glyphs.push_back(g.width);
        sample.glyphs.push_back(g.height);
        sample.glyphs.insert(sample.glyphs.end(), g.ink.begin(), g.ink.end());
    }
    return sample;
}

// Two strikes of the same digest draw the sample letters alike.
QByteArray DigestOf(const InkSample& sample)
{
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(sample.glyphs.data()),
                                                   qsizetype(sample.glyphs.size() * sizeof(int))),
                                    QCryptographicHash::Sha256);
}

// Every file of the catalog, as it is on disk now.
std::map<std::string, FileStamp> StampsOf(const FontCatalog& catalog)
{
    std::map<std::string, FileStamp> stamps;
    for (const QString& name : catalog.FamilyNames())
        for (const FontStyle& style : catalog.Find(name)->styles)
            for (const FaceFile& file : style.files)
                if (!stamps.contains(file.path))
                    stamps.emplace(file.path, StampOf(file.path));
    return stamps;
}

} // namespace

// FreeType faces opened from a FreeType library of their own, the strikes made of them and the
// faces resolved for requests: what one caller at a time draws with.
class FontLibrary::Drawing {
public:
    explicit Drawing(FontLibrary& library) : library_(library), freetype_(InitFreeType()) {}
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    TextFace* FaceFor(const FontSpec& request);
    bool IsAliasOfAnother(const FontFamily& family);

private:
    struct FaceDeleter {
        void operator()(FT_Face f) const { FT_Done_Face(f); }
    };
    using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;
    // face, size index, pixel size, synthesis, kept rows, rows the glyphs are fitted to
    using StrikeKey = std::tuple<FT_Face, int, int, bool, bool, int, int>;
    using SpecKey = std::tuple<QString, int, bool, bool, int>;  // folded name, points, bold, italic, shown rows

    Choice VisibleStyle(const FontFamily& family, Choice choice, int points);
    FT_Face OpenFace(const FaceFile& file);
    GlyphStrike& Strike(const FaceFile& file, int sizeIndex, int pixelSize, bool synthBold, bool synthItalic,
                        int keptRows, int fitRows = 0);
    GlyphStrike& Strike(const BitmapStrike& b, const Choice& choice);
    GlyphStrike& OutlineStrike(const FaceFile& file, int pixelSize, int fitRows, bool synthBold, bool synthItalic,
                               int keptRows);
    GlyphStrike* PrimaryStrike(const Choice& choice, int points);
    std::vector<FallbackStrike> FallbackStrikes(const Choice& choice, const GlyphStrike* primary, int height,
                                                int limit);
    bool IsOpen(const FaceFile& file) const;
    std::vector<GlyphStrike*> ShapingStrikes(const Choice& choice, int height);
    GlyphStrike* EmojiStrike();

    FontLibrary& library_;
    FtLibraryPtr freetype_;
    std::map<std::pair<std::string, int>, FacePtr> faces_;  // null entries: files FreeType refused
    std::map<StrikeKey, std::unique_ptr<GlyphStrike>> strikes_;
    std::map<SpecKey, std::unique_ptr<TextFace>> resolved_;  // null entries: nothing to draw with
};

FontLibrary& FontLibrary::Instance()
{
    static FontLibrary library;
    return library;
}

// Files removed or changed since the cache was written are forgotten now; what is known of the
// others is not learned again.
FontLibrary::FontLibrary()
    : catalog_(UserCacheFolder() + QStringLiteral("/catalog.cache")),
      freetype_(InitFreeType()),
      stamps_(StampsOf(catalog_)),
      cache_(FontFactsCache::UserFile())
{
    cache_.KeepOnly(stamps_);
    cache_.Save();
}

FontLibrary::~FontLibrary() = default;

// A set no caller holds, or a new one when every set is lent.
FontLibrary::Lease::Lease(FontLibrary& library) : library_(library)
{
    {
        std::lock_guard lock(library.idleLock_);
        if (!library.idle_.empty()) {
            drawing_ = std::move(library.idle_.back());
            library.idle_.pop_back();
        }
    }
    if (!drawing_)
        drawing_ = std::make_unique<Drawing>(library);
}

FontLibrary::Lease::~Lease()
{
    library_.SaveLearned();
    std::lock_guard lock(library_.idleLock_);
    library_.idle_.push_back(std::move(drawing_));
}

TextFace* FontLibrary::Lease::FaceFor(const FontSpec& request) const
{
    return drawing_->FaceFor(request);
}

void FontLibrary::SaveLearned()
{
    std::lock_guard lock(factsLock_);
    cache_.Save();
}

QByteArray FontLibrary::SampleDigest(const BitmapStrike& b, const std::function<QByteArray()>& draw)
{
    const std::string& path = b.file->path;
    {
        std::lock_guard lock(factsLock_);
        QByteArray known = cache_.FindSample(path, stamps_.at(path), b.file->index, b.PixelSize());
        if (!known.isEmpty())
            return known;
    }
    QByteArray digest = draw();
    std::lock_guard lock(factsLock_);
    const FileStamp& stamp = stamps_.at(path);
    if (stamp.size >= 0)
        cache_.StoreSample(path, stamp, b.file->index, b.PixelSize(), digest);
    return digest;
}

const QByteArray* FontLibrary::Inflated(const std::string& path)
{
    std::lock_guard lock(inflatedLock_);
    auto [it, inserted] = inflated_.try_emplace(path);
    if (inserted)
        it->second = InflatedFile(path);
    return it->second ? &*it->second : nullptr;
}

// An installed family of a standard name is drawn itself; the substitute stands in otherwise.
const FontFamily* FontLibrary::FamilyOf(const QString& name) const
{
    if (const FontFamily* installed = catalog_.Find(name))
        return installed;
    const QString substitute = SubstituteFamily(name);
    return substitute.isEmpty() ? nullptr : catalog_.Find(substitute);
}

const FontFamily* FontLibrary::DrawingFamily(const QString& name) const
{
    if (const FontFamily* family = FamilyOf(name))
        return family;
    return catalog_.Find(FallbackFamily());
}

// Never a face with a style that was not asked for; among the rest the one that matches most
// of the request, then the normal width and the usual weight. What is missing is synthesized.
FontLibrary::Choice FontLibrary::ChooseStyle(const FontFamily& family, bool bold, bool italic)
{
    const int wantedWeight = bold ? 200 : 80;
    auto rank = [&](const FontStyle& s) {
        const bool allowed = (bold || !s.Bold()) && (italic || !s.Italic());
        const int matched = int(s.Bold() == bold) + int(s.Italic() == italic);
        return std::make_tuple(!allowed, -matched, std::abs(s.width - 100), std::abs(s.weight - wantedWeight));
    };
    const auto best = std::min_element(family.styles.begin(), family.styles.end(),
                                       [&](const FontStyle& a, const FontStyle& b) { return rank(a) < rank(b); });
    if (best == family.styles.end())
        return {};
    return {&*best, bold && !best->Bold(), italic && !best->Italic(), bold, italic, 0};
}

// A bold face that has no more ink than the upright one at this size, or an italic face drawn
// exactly as the upright one, would read as regular: the style is synthesized instead. A style
// without a strike of the size asked for, where the regular style has one (Unifont's
// medium bitmap face has 16 pixels only beside its outline drawn at every multiple), would draw
// smaller glyphs: the regular style is drawn instead, the style asked for synthesized.
FontLibrary::Choice FontLibrary::Drawing::VisibleStyle(const FontFamily& family, Choice choice, int points)
{
    auto sameHeight = [](const GlyphStrike* a, const GlyphStrike* b) {
        return a && b && a->CharacterHeight() == b->CharacterHeight();
    };
    if (choice.bold || choice.italic) {
        const Choice regular = ChooseStyle(family, false, false);
        const Choice asked{regular.style, choice.bold && !regular.style->Bold(),
                           choice.italic && !regular.style->Italic(), choice.bold, choice.italic, 0};
        const GlyphStrike* own = PrimaryStrike(choice, points);
        const GlyphStrike* plain = PrimaryStrike(asked, points);
        if (regular.style != choice.style && plain && (!own || own->CharacterHeight() < plain->CharacterHeight()))
            choice = asked;
    }
    if (choice.bold && !choice.synthBold) {
        Choice plain = ChooseStyle(family, false, choice.italic);
        GlyphStrike* own = PrimaryStrike(choice, points);
        GlyphStrike* upright = PrimaryStrike(plain, points);
        if (plain.style != choice.style && sameHeight(own, upright) &&
            InkSampleOf(*own).lit <= InkSampleOf(*upright).lit)
            choice = {plain.style, true, plain.synthItalic, true, choice.italic, 0};
    }
    if (choice.italic && !choice.synthItalic) {
        Choice roman = ChooseStyle(family, choice.bold, false);
        roman.synthBold = choice.bold && !roman.style->Bold();
        GlyphStrike* own = PrimaryStrike(choice, points);
        GlyphStrike* upright = PrimaryStrike(roman, points);
        if (roman.style != choice.style && sameHeight(own, upright) && InkSampleOf(*own) == InkSampleOf(*upright))
            choice = {roman.style, roman.synthBold, true, choice.bold, true, 0};
    }
    return choice;
}

const FaceFacts& FontLibrary::FactsOf(const FaceFile& file)
{
    auto [it, inserted] = facts_.try_emplace({file.path, file.index});
    if (!inserted)
        return it->second;
    const auto stamp = stamps_.find(file.path);
    if (const FaceFacts* known = cache_.Find(file.path, stamp->second, file.index)) {
        it->second = *known;
    } else {
        it->second = LearnFaceFacts(freetype_.get(), file.path, file.index);
        if (stamp->second.size >= 0)
            cache_.Store(file.path, stamp->second, file.index, it->second);
    }
    return it->second;
}

FT_Face FontLibrary::Drawing::OpenFace(const FaceFile& file)
{
    auto [it, inserted] = faces_.try_emplace({file.path, file.index});
    if (inserted && freetype_) {
        FT_Face face = nullptr;
        const QByteArray* inflated = library_.Inflated(file.path);
        const FT_Error error =
            inflated ? FT_New_Memory_Face(freetype_.get(), reinterpret_cast<const FT_Byte*>(inflated->constData()),
                                          FT_Long(inflated->size()), file.index, &face)
                     : FT_New_Face(freetype_.get(), file.path.c_str(), file.index, &face);
        if (error == 0)
            it->second.reset(face);
    }
    return it->second.get();
}

const FontLibrary::StyleFaces& FontLibrary::FacesOf(const FontStyle& style)
{
    std::lock_guard lock(factsLock_);
    auto [it, inserted] = styleFaces_.try_emplace(&style);
    if (!inserted)
        return it->second;
    StyleFaces& faces = it->second;
    for (const FaceFile& file : style.files) {
        const FaceFacts& facts = FactsOf(file);
        if (!facts.opened)
            continue;
        if (facts.scalable) {
            if (!faces.outline) {
                faces.outline = &file;
                faces.outlineFacts = &facts;
            }
            continue;
        }
        for (const StrikeFacts& s : facts.strikes) {
            auto same = std::find_if(faces.strikes.begin(), faces.strikes.end(),
                                     [&](const BitmapStrike& b) { return b.PixelSize() == s.pixelSize; });
            // The same size in several files (one per legacy encoding): keep the widest repertoire.
            if (same == faces.strikes.end())
                faces.strikes.push_back({&file, &s, &facts.maps});
            else if (facts.glyphCount > FactsOf(*same->file).glyphCount)
                *same = {&file, &s, &facts.maps};
        }
    }
    // An outline face designed on a pixel grid is crisp only at the grid's size and its
    // multiples: it is offered and drawn at those sizes alone, like a bitmap family.
    if (faces.strikes.empty() && faces.outline && faces.outlineFacts->gridPixels > 0) {
        for (const StrikeFacts& s : faces.outlineFacts->strikes)
            faces.strikes.push_back({faces.outline, &s, &faces.outlineFacts->maps});
        faces.outline = nullptr;
        faces.outlineFacts = nullptr;
    }
    std::sort(faces.strikes.begin(), faces.strikes.end(),
              [](const BitmapStrike& a, const BitmapStrike& b) { return a.PixelSize() < b.PixelSize(); });
    return faces;
}

// The face is opened here, when a strike of it is first needed.
GlyphStrike& FontLibrary::Drawing::Strike(const FaceFile& file, int sizeIndex, int pixelSize, bool synthBold,
                                          bool synthItalic, int keptRows, int fitRows)
{
    const FT_Face face = OpenFace(file);
    if (!face)
        throw std::runtime_error("cannot open the font file " + file.path + ": it changed or went away while running");
    std::unique_ptr<GlyphStrike>& s = strikes_[{face, sizeIndex, pixelSize, synthBold, synthItalic, keptRows, fitRows}];
    if (!s)
        s = std::make_unique<GlyphStrike>(face, sizeIndex, pixelSize, synthBold, synthItalic, keptRows, fitRows);
    return *s;
}

GlyphStrike& FontLibrary::Drawing::Strike(const BitmapStrike& b, const Choice& choice)
{
    return Strike(*b.file, b.facts->sizeIndex, b.PixelSize(), choice.synthBold, choice.synthItalic, choice.keptRows);
}

// A freely scaled outline face: no glyph of it is taller than fitRows.
GlyphStrike& FontLibrary::Drawing::OutlineStrike(const FaceFile& file, int pixelSize, int fitRows, bool synthBold,
                                                 bool synthItalic, int keptRows)
{
    return Strike(file, -1, pixelSize, synthBold, synthItalic, keptRows, fitRows);
}

// The strike the size list offers as this size; else an outline face scaled to the character
// height; else the nearest strike not taller than it. Null when the family has only taller strikes.
GlyphStrike* FontLibrary::Drawing::PrimaryStrike(const Choice& choice, int points)
{
    const StyleFaces& faces = library_.FacesOf(*choice.style);
    const int height = CharacterHeight(points);
    const BitmapStrike* listed = nullptr;
    for (const BitmapStrike& b : faces.strikes)
        if (StrikePoints(b.PixelSize()) == points && (!listed || b.PixelSize() <= height))
            listed = &b;
    if (listed)
        return &Strike(*listed, choice);
    if (faces.outline)
        return &OutlineStrike(*faces.outline, height, height, choice.synthBold, choice.synthItalic, choice.keptRows);
    const auto notTaller = std::find_if(faces.strikes.rbegin(), faces.strikes.rend(),
                                        [&](const BitmapStrike& b) { return b.PixelSize() <= height; });
    return notTaller == faces.strikes.rend() ? nullptr : &Strike(*notTaller, choice);
}

bool FontLibrary::Drawing::IsOpen(const FaceFile& file) const
{
    const auto it = faces_.find({file.path, file.index});
    return it != faces_.end() && it->second;
}

// Pixel fallbacks not taller than height, tallest first, then outline fallbacks at height with no
// glyph taller than limit (the height asked for), then the taller pixel fallbacks, shortest
// first: a taller glyph only where nothing shorter has one. A fallback whose face is not open yet
// stays closed until a character its face maps is wanted; it cannot be the chosen strike, whose
// face is open.
std::vector<FallbackStrike> FontLibrary::Drawing::FallbackStrikes(const Choice& choice, const GlyphStrike* primary,
                                                                  int height, int limit)
{
    // What makes a strike: its file and face, size index, pixel size, synthesis, kept and fitted rows.
    using Key = std::tuple<std::string, int, int, int, bool, bool, int, int>;
    struct Candidate {
        int pixelSize;
        Key key;
        const FaceFile* file;
        const CodeRanges* maps;
    };
    auto candidate = [&](int pixelSize, const FaceFile& file, int sizeIndex, const CodeRanges& maps, bool bold,
                         bool italic, int fitRows) {
        return Candidate{pixelSize, {file.path, file.index, sizeIndex, pixelSize, bold, italic, choice.keptRows, fitRows},
                         &file, &maps};
    };
    std::vector<Candidate> shorter, taller;
    for (const FallbackSource& source : PixelFallbacks()) {
        const FontFamily* family = library_.catalog_.Find(QString::fromLatin1(source.family));
        if (!family)
            continue;
        for (const FontStyle& style : family->styles) {
            if (style.Bold() || style.Italic())
                continue;
            const StyleFaces& faces = library_.FacesOf(style);
            for (const BitmapStrike& b : faces.strikes)
                (b.PixelSize() <= height ? shorter : taller)
                    .push_back(candidate(b.PixelSize(), *b.file, b.facts->sizeIndex, *b.maps, choice.bold,
                                         choice.italic, 0));
            if (faces.strikes.empty() && faces.outline && source.gridPixels > 0) {
                const int size = std::max(1, height / source.gridPixels) * source.gridPixels;
                (size <= height ? shorter : taller)
                    .push_back(candidate(size, *faces.outline, -1, faces.outlineFacts->maps, choice.bold, choice.italic,
                                         0));
            }
        }
    }
    std::stable_sort(shorter.begin(), shorter.end(),
                     [](const Candidate& a, const Candidate& b) { return a.pixelSize > b.pixelSize; });
    std::stable_sort(taller.begin(), taller.end(),
                     [](const Candidate& a, const Candidate& b) { return a.pixelSize < b.pixelSize; });

    std::vector<FallbackStrike> strikes;
    std::vector<Key> added;
    auto add = [&](const Candidate& c) {
        if (std::find(added.begin(), added.end(), c.key) != added.end())
            return;
        const auto& [path, index, sizeIndex, pixelSize, bold, italic, keptRows, fitRows] = c.key;
        const FaceFile& file = *c.file;
        auto open = [this, &file, sizeIndex, pixelSize, bold, italic, keptRows, fitRows]() -> GlyphStrike& {
            return Strike(file, sizeIndex, pixelSize, bold, italic, keptRows, fitRows);
        };
        if (IsOpen(file)) {
            GlyphStrike& opened = open();
            if (&opened == primary)
                return;
            strikes.emplace_back(opened);
        } else {
            strikes.emplace_back(*c.maps, open);
        }
        added.push_back(c.key);
    };
    // The same style's nearest strike not taller than the chosen one.
    const StyleFaces& own = library_.FacesOf(*choice.style);
    const auto ownShorter = std::find_if(own.strikes.rbegin(), own.strikes.rend(), [&](const BitmapStrike& b) {
        return b.PixelSize() <= height && (!IsOpen(*b.file) || &Strike(b, choice) != primary);
    });
    if (ownShorter != own.strikes.rend())
        add(candidate(ownShorter->PixelSize(), *ownShorter->file, ownShorter->facts->sizeIndex, *ownShorter->maps,
                      choice.synthBold, choice.synthItalic, 0));
    for (const Candidate& c : shorter)
        add(c);
    for (const QString& name : OutlineFallbacks()) {
        const FontFamily* family = library_.catalog_.Find(name);
        if (!family)
            continue;
        const Choice outline = ChooseStyle(*family, choice.bold, choice.italic);
        const StyleFaces& faces = library_.FacesOf(*outline.style);
        if (faces.outline)
            add(candidate(height, *faces.outline, -1, faces.outlineFacts->maps, outline.synthBold, outline.synthItalic,
                          std::min(height, limit)));
    }
    for (const Candidate& c : taller)
        add(c);
    return strikes;
}

std::vector<GlyphStrike*> FontLibrary::Drawing::ShapingStrikes(const Choice& choice, int height)
{
    std::vector<GlyphStrike*> strikes;
    for (const QString& name : ShapingFallbacks()) {
        const FontFamily* family = library_.catalog_.Find(name);
        if (!family)
            continue;
        const Choice outline = ChooseStyle(*family, choice.bold, choice.italic);
        if (const FaceFile* file = library_.FacesOf(*outline.style).outline)
            strikes.push_back(
                &OutlineStrike(*file, height, height, outline.synthBold, outline.synthItalic, choice.keptRows));
    }
    return strikes;
}

// The emoji family's largest strike, scaled down to each line's height.
GlyphStrike* FontLibrary::Drawing::EmojiStrike()
{
    const FontFamily* family = library_.catalog_.Find(EmojiFamily());
    if (!family)
        return nullptr;
    const Choice regular = ChooseStyle(*family, false, false);
    const StyleFaces& faces = library_.FacesOf(*regular.style);
    return faces.strikes.empty() ? nullptr : &Strike(faces.strikes.back(), regular);
}

TextFace* FontLibrary::Drawing::FaceFor(const FontSpec& request)
{
    const SpecKey key{request.name.toCaseFolded(), request.points, request.bold, request.italic, request.shownRows};
    if (const auto it = resolved_.find(key); it != resolved_.end())
        return it->second.get();

    std::unique_ptr<TextFace>& face = resolved_[key];
    const FontFamily* family = library_.DrawingFamily(request.name);
    if (!family)
        return nullptr;
    // The style is chosen on whole glyphs, the same whatever rows are held after.
    Choice choice = VisibleStyle(*family, ChooseStyle(*family, request.bold, request.italic), request.points);
    choice.keptRows = std::max(0, request.shownRows);
    const int limit = CharacterHeight(request.points);
    GlyphStrike* primary = PrimaryStrike(choice, request.points);
    if (primary) {
        // Called by the caller that holds this set of faces, from inside WithFace.
        face = std::make_unique<TextFace>(
            *primary, limit,
            [this, choice, primary, limit] {
                return FallbackStrikes(choice, primary, primary->CharacterHeight(), limit);
            },
            [this, choice, primary] { return ShapingStrikes(choice, primary->CharacterHeight()); },
            [this] { return EmojiStrike(); });
        return face.get();
    }
    // Only taller strikes in the family: the fallbacks at the height asked for draw instead.
    const StyleFaces& faces = library_.FacesOf(*choice.style);
    GlyphStrike* smallest = faces.strikes.empty() ? nullptr : &Strike(faces.strikes.front(), choice);
    std::vector<FallbackStrike> fallbacks = FallbackStrikes(choice, smallest, limit, limit);
    if (smallest)
        fallbacks.emplace_back(*smallest);
    if (fallbacks.empty())
        return nullptr;
    primary = &fallbacks.front().Strike();
    fallbacks.erase(fallbacks.begin());
    face = std::make_unique<TextFace>(
        *primary, limit, [fallbacks] { return fallbacks; },
        [this, choice, limit] { return ShapingStrikes(choice, limit); }, [this] { return EmojiStrike(); });
    return face.get();
}

QStringList FontLibrary::Families()
{
    QStringList names = catalog_.FamilyNames();
    for (const QString& standard : StandardFontNames())
        if (FamilyOf(standard) && !names.contains(standard, Qt::CaseInsensitive))
            names << standard;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// "Spleen 12x24" beside "Spleen", "Unifont Sample" beside "Unifont": a family named after
// another with one word more that draws the same letters as that family's strike of its size
// is the same font under a second name.
bool FontLibrary::Drawing::IsAliasOfAnother(const FontFamily& family)
{
    const qsizetype lastSpace = family.name.lastIndexOf(u' ');
    const FontFamily* base = lastSpace > 0 ? library_.catalog_.Find(family.name.left(lastSpace)) : nullptr;
    if (!base || base == &family)
        return false;
    const Choice own = ChooseStyle(family, false, false), other = ChooseStyle(*base, false, false);
    const StyleFaces& ownFaces = library_.FacesOf(*own.style);
    const StyleFaces& otherFaces = library_.FacesOf(*other.style);
    if (ownFaces.strikes.empty())
        return false;
    const BitmapStrike& design = ownFaces.strikes.front();
    const auto same = std::find_if(otherFaces.strikes.begin(), otherFaces.strikes.end(),
                                   [&](const BitmapStrike& b) { return b.PixelSize() == design.PixelSize(); });
    if (same == otherFaces.strikes.end())
        return false;
    auto digest = [&](const BitmapStrike& b, const Choice& choice) {
        return library_.SampleDigest(b, [&] { return DigestOf(InkSampleOf(Strike(b, choice))); });
    };
    return digest(design, own) == digest(*same, other);
}

QStringList FontLibrary::PixelFamilies()
{
    const Lease lease(*this);
    QStringList names;
    for (const QString& name : catalog_.FamilyNames()) {
        const FontFamily* family = catalog_.Find(name);
        if (!family->firstName)
            continue;
        const Choice regular = ChooseStyle(*family, false, false);
        const StyleFaces& faces = FacesOf(*regular.style);
        if (faces.strikes.empty())
            continue;
        // Cursor and symbol faces with no letters are no fonts for text.
        // Only a family with a base name goes on to draw letters of both.
        if (faces.strikes.front().facts->probes != 0 && !(*lease).IsAliasOfAnother(*family))
            names << family->name;
    }
    return names;
}

bool FontLibrary::IsInstalled(const QString& family)
{
    return FamilyOf(family) != nullptr;
}

// The regular style's strikes, smallest first; an outline face reports once, first, with the
// character height of 24 points, so the size list offers the standard sizes.
std::vector<FontReport> FontLibrary::Enumerate(const QString& name)
{
    std::vector<FontReport> reports;
    const FontFamily* family = FamilyOf(name);
    if (!family)
        return reports;
    const Choice choice = ChooseStyle(*family, false, false);
    const StyleFaces& faces = FacesOf(*choice.style);
    if (faces.outline)
        reports.push_back(faces.outlineFacts->outlineReport);
    for (const BitmapStrike& b : faces.strikes)
        reports.push_back(b.facts->report);
    SaveLearned();
    return reports;
}

} // namespace surface
