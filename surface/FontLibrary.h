#pragma once
#include "surface/Font.h"
#include "surface/FontCatalog.h"
#include "surface/FontFactsCache.h"
#include "surface/GlyphStrike.h"
#include "surface/TextFace.h"

#include <QByteArray>
#include <QHash>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace surface {

// The process's fonts: the installed families and the facts of their faces (kept between runs in
// the user's font cache), shared by every thread under a lock held only while facts are looked
// up or learned; and the faces opened with FreeType when first drawn, with every strike drawn so
// far and its glyphs, which belong to one caller at a time. FreeType faces are not safe to share
// between threads, so each call draws with a set of faces lent to it alone: threads draw at once,
// and a set given back is lent again, its faces and glyphs ready.
class FontLibrary {
public:
    static FontLibrary& Instance();
    ~FontLibrary();

    QStringList Families();
    QStringList PixelFamilies();
    bool IsInstalled(const QString& family);
    std::vector<FontReport> Enumerate(const QString& family);

    // Runs f with the face that draws request (null when not even the fallback family is
    // installed), drawn with faces no other thread uses meanwhile.
    template <class F>
    auto WithFace(const FontSpec& request, F&& f)
    {
        const Lease lease(*this);
        return f(lease.FaceFor(request));
    }

private:
    class Drawing;

    // A set of faces, lent to one caller until the lease ends; what the call learned of the
    // fonts is then stored.
    class Lease {
    public:
        explicit Lease(FontLibrary& library);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        TextFace* FaceFor(const FontSpec& request) const;
        Drawing& operator*() const { return *drawing_; }

    private:
        FontLibrary& library_;
        std::unique_ptr<Drawing> drawing_;
    };

    struct FtLibraryDeleter {
        void operator()(FT_Library l) const { FT_Done_FreeType(l); }
    };
    using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;

    struct BitmapStrike {
        const FaceFile* file;
        const StrikeFacts* facts;  // sizeIndex -1: an outline face designed on a pixel grid
        const CodeRanges* maps;    // what the file's face maps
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

    FontLibrary();

    const FontFamily* FamilyOf(const QString& name) const;  // standard names through their substitutes
    const FontFamily* DrawingFamily(const QString& name) const;
    static Choice ChooseStyle(const FontFamily& family, bool bold, bool italic);
    // What a style offers, learned once; the reference stays valid for the life of the library.
    const StyleFaces& FacesOf(const FontStyle& style);
    const FaceFacts& FactsOf(const FaceFile& file);  // under factsLock_
    void SaveLearned();
    // The digest of the strike's sample letters: from the cache, else drawn and stored.
    QByteArray SampleDigest(const BitmapStrike& b, const std::function<QByteArray()>& draw);
    // A compressed font file's bytes, inflated once for every set of faces; null for a file
    // FreeType opens itself. The bytes stay for the life of the library.
    const QByteArray* Inflated(const std::string& path);

    // The catalog never changes after construction. The rest of what is known of the files is
    // guarded by factsLock_; an entry once made is never changed or removed.
    FontCatalog catalog_;
    std::mutex factsLock_;
    FtLibraryPtr freetype_;                    // opens files to learn their facts
    std::map<std::string, FileStamp> stamps_;  // every file of the catalog as it is now
    FontFactsCache cache_;
    std::map<std::pair<std::string, int>, FaceFacts> facts_;  // by path and face index
    std::map<const FontStyle*, StyleFaces> styleFaces_;

    std::mutex inflatedLock_;
    std::map<std::string, std::optional<QByteArray>> inflated_;  // by path

    std::mutex idleLock_;
    std::vector<std::unique_ptr<Drawing>> idle_;  // sets of faces no caller holds
};

} // namespace surface
