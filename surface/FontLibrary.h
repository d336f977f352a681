#pragma once
#include "surface/Font.h"
#include "surface/FontCatalog.h"
#include "surface/FontFactsCache.h"
#include "surface/GlyphStrike.h"
#include "surface/TextFace.h"

#include <QHash>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace surface {

// The process's fonts: the installed families, the facts of their faces (kept between runs in
// the user's font cache), the faces opened with FreeType when first drawn, and every strike
// drawn so far with its glyphs. Built on first use; all access goes through its lock.
class FontLibrary {
public:
    static FontLibrary& Instance();

    QStringList Families();
    QStringList PixelFamilies();
    bool IsInstalled(const QString& family);
    std::vector<FontReport> Enumerate(const QString& family);

    // Runs f with the face that draws request (null when not even the fallback family is
    // installed), holding the lock.
    template <class F>
    auto WithFace(const FontSpec& request, F&& f)
    {
        std::lock_guard lock(mutex_);
        const SaveLearned save(*this);
        return f(FaceFor(request));
    }

private:
    struct FtLibraryDeleter {
        void operator()(FT_Library l) const { FT_Done_FreeType(l); }
    };
    struct FaceDeleter {
        void operator()(FT_Face f) const { FT_Done_Face(f); }
    };
    using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

    // Stores what a call learned once it is done, still under the lock.
    struct SaveLearned {
        FontLibrary& library;
        ~SaveLearned() { library.cache_.Save(); }
    };

    struct BitmapStrike {
        const FaceFile* file;
        const StrikeFacts* facts;  // sizeIndex -1: an outline face designed on a pixel grid
        int PixelSize() const { return facts->pixelSize; }  // character height of the strike
    };
    // What one style offers: bitmap strikes by ascending size, and an outline face if any.
    struct StyleFaces {
        std::vector<BitmapStrike> strikes;
        const FaceFile* outline = nullptr;
        const FaceFacts* outlineFacts = nullptr;
    };
    struct Choice {
        const FontStyle* style = nullptr;
        bool synthBold = false;
        bool synthItalic = false;
        bool bold = false;  // as requested
        bool italic = false;
        int keptRows = 0;  // see GlyphStrike
    };
    // face, size index, pixel size, synthesis, kept rows, rows the glyphs are fitted to
    using StrikeKey = std::tuple<FT_Face, int, int, bool, bool, int, int>;
    using SpecKey = std::tuple<QString, int, bool, bool, int>;  // folded name, points, bold, italic, shown rows

    FontLibrary();

    const FontFamily* FamilyOf(const QString& name) const;  // standard names through their substitutes
    const FontFamily* DrawingFamily(const QString& name) const;
    static Choice ChooseStyle(const FontFamily& family, bool bold, bool italic);
    Choice VisibleStyle(const FontFamily& family, Choice choice, int points);
    const FaceFacts& FactsOf(const FaceFile& file);
    FT_Face OpenFace(const FaceFile& file);
    const StyleFaces& FacesOf(const FontStyle& style);
    GlyphStrike& Strike(const FaceFile& file, int sizeIndex, int pixelSize, bool synthBold, bool synthItalic,
                        int keptRows, int fitRows = 0);
    GlyphStrike& Strike(const BitmapStrike& b, const Choice& choice);
    GlyphStrike& OutlineStrike(const FaceFile& file, int pixelSize, int fitRows, bool synthBold, bool synthItalic,
                               int keptRows);
    GlyphStrike* PrimaryStrike(const Choice& choice, int points);
    std::vector<GlyphStrike*> FallbackStrikes(const Choice& choice, const GlyphStrike* primary, int height, int limit);
    std::vector<GlyphStrike*> ShapingStrikes(const Choice& choice, int height);
    GlyphStrike* EmojiStrike();
    TextFace* FaceFor(const FontSpec& request);
    bool IsAliasOfAnother(const FontFamily& family);

    std::mutex mutex_;
    std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter> freetype_;
    FontCatalog catalog_;
    std::map<std::string, FileStamp> stamps_;  // every file of the catalog as it is now
    FontFactsCache cache_;
    std::map<std::pair<std::string, int>, FaceFacts> facts_;  // by path and face index
    std::map<std::pair<std::string, int>, FacePtr> faces_;  // null entries: files FreeType refused
    std::map<const FontStyle*, StyleFaces> styleFaces_;
    std::map<StrikeKey, std::unique_ptr<GlyphStrike>> strikes_;
    std::map<SpecKey, std::unique_ptr<TextFace>> resolved_;  // null entries: nothing to draw with
};

} // namespace surface
