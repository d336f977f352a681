// Scripts that need shaping, drawn with the shaping fonts tools/install-deps.sh pins (Lohit,
// Khmer OS, Padauk, DDC Uchen, DejaVu Sans for N'Ko) and, for Syriac, the Noto Sans Syriac the
// tests ship: what the pixels show, not which glyphs.
#include "surface/Bitmap.h"
#include "support/UserFontHome.h"
#include "support_fonts.h"
#include "support_surface.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ostream>
#include <vector>

using namespace surface;

namespace {

constexpr int Margin = 4;

// Debian ships its Syriac face only in a large package of many scripts; the tests bring that one
// face, in the user's font folder, where a user who writes Syriac has it too.
class SyriacFontHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString folder = MakeUserFontHome(home_);
        ASSERT_FALSE(folder.isEmpty());
        const QString font = QStringLiteral(MARQUELL_SOURCE_DIR "/tests/fixtures/NotoSansSyriac-Regular.ttf");
        ASSERT_TRUE(QFile::copy(font, folder + QStringLiteral("/NotoSansSyriac-Regular.ttf"))) << font.toStdString();
    }

private:
    QTemporaryDir home_;
};
// Owned by the test framework, and set up before any test looks for a font.
[[maybe_unused]] ::testing::Environment* const syriacHome = ::testing::AddGlobalTestEnvironment(new SyriacFontHome);

// Lit pixels of a text drawn alone, x by y.
struct Ink {
    int width = 0, height = 0;
    std::vector<uint8_t> lit;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && lit[size_t(y * width + x)]; }
    int count() const { return int(std::count(lit.begin(), lit.end(), 1)); }
    int left() const
    {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (at(x, y))
                    return x;
        return width;
    }
    int top() const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y))
                    return y;
        return height;
    }
    int bottom() const
    {
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x)
                if (at(x, y))
                    return y;
        return -1;
    }
};

FontSpec Font()
{
    return request(QStringLiteral("DejaVu Sans"), 36);
}

Ink Draw(QStringView text, const FontSpec& font = Font())
{
    Bitmap b(8, 8);
    b.SetFont(font);
    const int width = b.TextWidth(text) + 2 * Margin, height = GetFontMetrics(font).height + 2 * Margin;
    Bitmap canvas(width, height);
    canvas.SetFont(font);
    canvas.SetBrushColor(Black);
    canvas.FillRect({0, 0, width, height});
    canvas.TextOut(Margin, Margin, text);
    Ink ink{width, height, std::vector<uint8_t>(size_t(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ink.lit[size_t(y * width + x)] = canvas.Pixel(x, y) == White ? 1 : 0;
    return ink;
}

struct Place {
    int dx = 0, dy = 0;
    bool operator==(const Place&) const = default;
};
void PrintTo(const Place& p, std::ostream* os)
{
    *os << "(" << p.dx << ", " << p.dy << ")";
}

// The shifts at which every lit pixel of part is lit in whole.
std::vector<Place> PlacesOf(const Ink& part, const Ink& whole)
{
    std::vector<Place> places;
    for (int dy = -part.height; dy < whole.height; ++dy)
        for (int dx = -part.width; dx < whole.width; ++dx) {
            bool inside = part.count() > 0;
            for (int y = 0; y < part.height && inside; ++y)
                for (int x = 0; x < part.width && inside; ++x)
                    inside = !part.at(x, y) || whole.at(x + dx, y + dy);
            if (inside)
                places.push_back({dx, dy});
        }
    return places;
}

// Groups of lit pixels touching side by side or corner to corner.
int Components(const Ink& ink)
{
    std::vector<int> seen(ink.lit.size());
    int groups = 0;
    for (int start = 0; start < int(ink.lit.size()); ++start) {
        if (!ink.lit[size_t(start)] || seen[size_t(start)])
            continue;
        ++groups;
        std::vector<int> stack{start};
        seen[size_t(start)] = 1;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = p % ink.width + dx, y = p / ink.width + dy;
                    if (ink.at(x, y) && !seen[size_t(y * ink.width + x)]) {
                        seen[size_t(y * ink.width + x)] = 1;
                        stack.push_back(y * ink.width + x);
                    }
                }
        }
    }
    return groups;
}

QByteArray Md5(const Ink& ink)
{
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(ink.lit.data()), qsizetype(ink.lit.size())),
                                    QCryptographicHash::Md5)
        .toHex();
}

} // namespace

// A vowel sign written after its consonant but drawn before it: the consonant drawn alone is
// found in the syllable only shifted right, with the sign's ink left of it.
TEST(Shaping, PreBaseVowelSignsStandBeforeTheirConsonant)
{
    struct Case {
        const char* script;
        QString consonant, syllable;
    };
    const std::vector<Case> cases = {
        {"Devanagari ि", QStringLiteral(u"क"), QStringLiteral(u"कि")},
        {"Bengali ি", QStringLiteral(u"ক"), QStringLiteral(u"কি")},
        {"Tamil ெ", QStringLiteral(u"க"), QStringLiteral(u"கெ")},
        {"Khmer េ", QStringLiteral(u"ក"), QStringLiteral(u"កេ")},
        {"Myanmar ေ", QStringLiteral(u"က"), QStringLiteral(u"ကေ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Ink consonant = Draw(c.consonant), syllable = Draw(c.syllable);
        const std::vector<Place> places = PlacesOf(consonant, syllable);
        ASSERT_EQ(places.size(), 1u);
        EXPECT_GT(places[0].dx, 0);
        EXPECT_LT(syllable.left(), consonant.left() + places[0].dx);
    }
}

// क्ष is one conjunct glyph: no visible virama, narrower than its half form and ष side by side,
// and neither the half form with its virama nor ष appears in it.
TEST(Shaping, DevanagariConjunctHasNoVirama)
{
    const Ink conjunct = Draw(u"क्ष"), halfForm = Draw(u"क्"), ssa = Draw(u"ष");
    EXPECT_LT(conjunct.width - 2 * Margin, (halfForm.width - 2 * Margin) + (ssa.width - 2 * Margin));
    EXPECT_EQ(PlacesOf(halfForm, conjunct), std::vector<Place>{});
    EXPECT_EQ(PlacesOf(ssa, conjunct), std::vector<Place>{});
    EXPECT_EQ(Md5(conjunct), QByteArray("8d8a0679adc1be3f3e121f3728a71d26"));
}

// A subjoined consonant sits below the first one instead of beside it: the stack is much taller
// than the first consonant and hardly wider.
TEST(Shaping, SubjoinedConsonantsStackBelow)
{
    struct Case {
        const char* script;
        QString first, stack;
    };
    const std::vector<Case> cases = {
        {"Khmer ក្ក", QStringLiteral(u"ក"), QStringLiteral(u"ក្ក")},
        {"Tibetan སྐ", QStringLiteral(u"ས"), QStringLiteral(u"སྐ")},
        {"Myanmar မ္ဘ", QStringLiteral(u"မ"), QStringLiteral(u"မ္ဘ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Ink first = Draw(c.first), stack = Draw(c.stack);
        EXPECT_LT(stack.width, first.width + (first.width - 2 * Margin) / 2);
        const int firstHeight = first.bottom() - first.top() + 1, stackHeight = stack.bottom() - stack.top() + 1;
        EXPECT_GT(stackHeight, firstHeight + firstHeight / 4);
    }
}

// N'Ko and Syriac letters join along the line: the word is one stroke, where its letters drawn
// alone and set side by side are one each. The font layer gets the text in drawing order. The
// Syriac comes from the shaping fallbacks, as the chosen family has none.
TEST(Shaping, JoiningLettersJoin)
{
    struct Case {
        const char* script;
        const char16_t* word;
        std::vector<const char16_t*> letters;
    };
    const std::vector<Case> cases = {
        {"N'Ko", u"ߞߊߓ", {u"ߞ", u"ߊ", u"ߓ"}},
        {"Syriac", u"ܡܠܟ", {u"ܡ", u"ܠ", u"ܟ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Ink joined = Draw(c.word);
        Ink apart{0, joined.height, {}};
        std::vector<Ink> letters;
        for (const char16_t* letter : c.letters) {
            letters.push_back(Draw(letter));
            EXPECT_EQ(Components(letters.back()), 1);
            apart.width += letters.back().width - 2 * Margin;
        }
        apart.width += 2 * Margin;
        apart.lit.assign(size_t(apart.width * apart.height), 0);
        int left = Margin;
        for (const Ink& letter : letters) {
            for (int y = 0; y < letter.height; ++y)
                for (int x = Margin; x < letter.width - Margin; ++x)
                    apart.lit[size_t(y * apart.width + left + x - Margin)] = letter.at(x, y);
            left += letter.width - 2 * Margin;
        }
        EXPECT_EQ(Components(apart), int(letters.size()));
        EXPECT_EQ(Components(joined), 1);
    }
}

// Text that needs no shaping between shaped runs keeps its glyphs: the Latin letters of a mixed
// line draw as they do alone.
TEST(Shaping, UnshapedTextAroundARunKeepsItsPixels)
{
    const Ink latin = Draw(u"Ab"), mixed = Draw(u"Ab कि Ab");
    const std::vector<Place> places = PlacesOf(latin, mixed);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places.front(), Place{});
}
