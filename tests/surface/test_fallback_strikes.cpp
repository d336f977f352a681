// Fallback strikes are opened only for characters their faces map: a text the chosen strike
// draws opens none, a character opens the first fallback that maps it and draws it, and no
// other; what a face maps is read from its character map exactly.
#include "surface/CodeRanges.h"
#include "surface/TextFace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace surface {
namespace {

const std::string Fixtures = MARQUELL_SOURCE_DIR "/tests/fixtures/";

// A face of a fixture file, with a FreeType library of its own.
class FixtureFace {
public:
    explicit FixtureFace(const std::string& file)
    {
        FT_Library library = nullptr;
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        library_.reset(library);
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Face(library, (Fixtures + file).c_str(), 0, &face), 0) << file;
        face_.reset(face);
    }
    FT_Face get() const { return face_.get(); }

private:
    struct LibraryDeleter {
        void operator()(FT_Library l) const { FT_Done_FreeType(l); }
    };
    struct FaceDeleter {
        void operator()(FT_Face f) const { FT_Done_Face(f); }
    };
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library_;  // declared first: outlives the face
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face_;
};

TEST(CodeRanges, HoldExactlyWhatTheCharacterMapMaps)
{
    for (const char* file : {"TessalyFive.bdf", "NotoSansSyriac-Regular.ttf"}) {
        const FixtureFace face(file);
        const CodeRanges ranges = CodeRanges::Of(face.get());
        ASSERT_FALSE(ranges.runs.empty()) << file;
        for (size_t i = 0; i + 1 < ranges.runs.size(); ++i)
            EXPECT_LT(ranges.runs[i].second + 1, ranges.runs[i + 1].first) << file << ": runs ascend apart";
        for (char32_t c = 0; c < 0x11000; ++c)
            ASSERT_EQ(ranges.Contains(c), FT_Get_Char_Index(face.get(), c) != 0) << file << " U+" << std::hex << uint32_t(c);
    }
    const FixtureFace ascii("TessalyFive.bdf");
    EXPECT_EQ(CodeRanges::Of(ascii.get()).runs, (std::vector<std::pair<char32_t, char32_t>>{{U' ', U'~'}}));
    EXPECT_FALSE(CodeRanges{}.Contains(U'A'));
}

TEST(FallbackStrikes, OnlyTheFirstFallbackThatMapsAndDrawsACharacterIsOpened)
{
    const FixtureFace ascii("TessalyFive.bdf"), syriac("NotoSansSyriac-Regular.ttf");
    GlyphStrike primary(ascii.get(), 0, 8, false, false);
    GlyphStrike asciiAgain(ascii.get(), 0, 8, false, true);
    GlyphStrike syriacStrike(syriac.get(), -1, 6, false, false);  // fits in the line of 8
    GlyphStrike syriacAgain(syriac.get(), -1, 6, true, false);
    const CodeRanges syriacMaps = CodeRanges::Of(syriac.get());
    const CodeRanges none;
    const CodeRanges claimsAlaph{{{U'ܐ', U'ܐ'}}};  // says it maps a letter its strike does not draw

    int listed = 0;
    int opened[4] = {};
    auto opener = [&](int i, GlyphStrike& s) {
        return [&opened, i, &s]() -> GlyphStrike& {
            ++opened[i];
            return s;
        };
    };
    TextFace face(primary, 64, [&] {
        ++listed;
        std::vector<FallbackStrike> fallbacks;
        fallbacks.emplace_back(none, opener(0, asciiAgain));
        fallbacks.emplace_back(claimsAlaph, opener(1, asciiAgain));
        fallbacks.emplace_back(syriacMaps, opener(2, syriacStrike));
        fallbacks.emplace_back(syriacMaps, opener(3, syriacAgain));
        return fallbacks;
    });

    EXPECT_GT(face.TextWidth(u"Hello"), 0);
    EXPECT_EQ(listed, 0) << "the chosen strike draws it all";

    const Glyph& alaph = face.GlyphOf(U'ܐ');
    EXPECT_FALSE(alaph.missing);
    EXPECT_EQ(alaph.ink, syriacStrike.GlyphOf(U'ܐ').ink);
    EXPECT_EQ(alaph.width, syriacStrike.GlyphOf(U'ܐ').width);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(opened[0], 0) << "maps nothing";
    EXPECT_EQ(opened[1], 1) << "claims the letter, so it is tried, once";
    EXPECT_EQ(opened[2], 1);
    EXPECT_EQ(opened[3], 0) << "after the one that draws it";

    EXPECT_TRUE(face.GlyphOf(U'中').missing);
    EXPECT_EQ(opened[0], 0);
    EXPECT_EQ(opened[3], 0) << "no face maps it: none is opened for it";
    EXPECT_EQ(listed, 1);
}

} // namespace
} // namespace surface
