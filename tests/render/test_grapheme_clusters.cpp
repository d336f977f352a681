// Grapheme clusters against Unicode's own conformance file, from Debian's unicode-data package
// (tools/install-deps.sh installs it), and the pieces cut on them.
#include "render/GraphemeClusters.h"
#include "render/Pieces.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace render {
namespace {

constexpr const char* GraphemeBreakTest = "/usr/share/unicode/auxiliary/GraphemeBreakTest.txt";

// One test line: the text and the offsets, in code units, after which a cluster ends.
struct BreakCase {
    QString line;
    QString text;
    std::vector<qsizetype> ends;
};

// "÷ 0020 × 0308 ÷ 000D ÷" means: break, U+0020, no break, U+0308, break, U+000D, break.
std::vector<BreakCase> ReadBreakCases()
{
    QFile file(QString::fromLatin1(GraphemeBreakTest));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<BreakCase> cases;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).section(u'#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        BreakCase c{line, {}, {}};
        for (const QString& token : line.split(u' ', Qt::SkipEmptyParts)) {
            if (token == QStringLiteral("÷")) {
                if (!c.text.isEmpty())
                    c.ends.push_back(c.text.size());
            } else if (token != QStringLiteral("×")) {
                const char32_t codePoint = token.toUInt(nullptr, 16);
                c.text += QString::fromUcs4(&codePoint, 1);
            }
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

int CodeUnits(QStringView s)
{
    return int(s.size());
}

TEST(GraphemeClusters, MatchUnicodesConformanceFile)
{
    const std::vector<BreakCase> cases = ReadBreakCases();
    ASSERT_GT(cases.size(), 500u) << "cannot read " << GraphemeBreakTest;
    for (const BreakCase& c : cases)
        EXPECT_EQ(ClusterEnds(c.text), c.ends) << c.line.toStdString();
}

// On a sign too narrow for any cluster every piece is exactly one cluster: a piece never ends
// inside one, and never on half a surrogate pair. Blanks trimmed off the text's end may leave a
// last cluster short (a prepended sign before a space).
TEST(GraphemeClusters, PiecesOfEveryConformanceLineAreWholeClusters)
{
    const std::vector<BreakCase> cases = ReadBreakCases();
    ASSERT_GT(cases.size(), 500u) << "cannot read " << GraphemeBreakTest;
    for (const BreakCase& c : cases) {
        qsizetype trimmedEnd = c.text.size();
        while (trimmedEnd > 0 && c.text[trimmedEnd - 1].unicode() <= 32)
            --trimmedEnd;
        qsizetype at = 0;
        for (const QString& piece : SplitPieces(c.text, 0, CodeUnits)) {
            while (at < c.text.size() && c.text[at].unicode() <= 32)
                ++at;
            ASSERT_TRUE(QStringView(c.text).mid(at).startsWith(piece)) << c.line.toStdString();
            const auto clusterEnd = std::upper_bound(c.ends.begin(), c.ends.end(), at);
            ASSERT_NE(clusterEnd, c.ends.end()) << c.line.toStdString();
            EXPECT_EQ(at + piece.size(), std::min(*clusterEnd, trimmedEnd)) << c.line.toStdString();
            EXPECT_FALSE(piece.front().isLowSurrogate() || piece.back().isHighSurrogate()) << c.line.toStdString();
            at += piece.size();
        }
    }
}

TEST(GraphemeClusters, EmojiBeforeIndicTextIsOneCluster)
{
    // An emoji followed by Devanagari, Tamil or Thai, and a consonant before a spacing sign. A
    // conjunct (consonant, virama, consonant and its sign) stays whole.
    const struct {
        QString text;
        std::vector<QString> pieces;
    } cases[] = {
        {QString::fromUcs4(U"\U0001F600नमस्ते"),
         {QString::fromUcs4(U"\U0001F600"), QStringLiteral("न"), QStringLiteral("म"), QStringLiteral("स्ते")}},
        {QString::fromUcs4(U"\U0001F600தமிழ்"),
         {QString::fromUcs4(U"\U0001F600"), QStringLiteral("த"), QStringLiteral("மி"), QStringLiteral("ழ்")}},
        {QString::fromUcs4(U"\U0001F600ไทย"),
         {QString::fromUcs4(U"\U0001F600"), QStringLiteral("ไ"), QStringLiteral("ท"), QStringLiteral("ย")}},
        {QStringLiteral("कः"), {QStringLiteral("कः")}},
        {QStringLiteral("क\u0903"), {QStringLiteral("क\u0903")}},
        {QStringLiteral("क्षत्रिय"), {QStringLiteral("क्ष"), QStringLiteral("त्रि"), QStringLiteral("य")}},
        {QStringLiteral("যুক্তাক্ষর"), {QStringLiteral("যু"), QStringLiteral("ক্তা"), QStringLiteral("ক্ষ"), QStringLiteral("র")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitPieces(c.text, 0, CodeUnits), c.pieces) << c.text.toStdString();
}

} // namespace
} // namespace render
