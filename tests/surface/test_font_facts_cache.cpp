// The font facts cache gives back what it stored, in a later run: the characters each face maps
// included, from the first code point to the last, and the letters' digests of its strikes.
#include "surface/FontFactsCache.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace surface {
namespace {

TEST(FontFactsCache, AnotherRunFindsWhatWasStored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("fonts.cache"));
    const FileStamp stamp{1234, 5678};

    FaceFacts facts;
    facts.opened = true;
    facts.glyphCount = 9;
    facts.strikes.push_back({0, 8, {8, 1}, 3});
    const std::vector<std::vector<std::pair<char32_t, char32_t>>> maps = {
        {},
        {{0, 0}},
        {{U' ', U'~'}, {0xA0, 0xFF}, {0x3000, 0x30FF}, {0x1F600, 0x1F64F}, {0x10FFFF, 0x10FFFF}},
        {{0, 0x10FFFF}},
        {{1, 1}, {3, 3}, {5, 0x7F}, {0x81, 0x3FFF}, {0x4001, 0x4001}},
    };
    {
        FontFactsCache cache(file);
        for (size_t i = 0; i < maps.size(); ++i) {
            facts.maps.runs = maps[i];
            cache.Store("/fonts/face.ttf", stamp, int(i), facts);
        }
        cache.StoreSample("/fonts/face.ttf", stamp, 0, 8, QByteArray("digest"));
        cache.Save();
    }
    const FontFactsCache again(file);
    for (size_t i = 0; i < maps.size(); ++i) {
        const FaceFacts* found = again.Find("/fonts/face.ttf", stamp, int(i));
        ASSERT_NE(found, nullptr) << i;
        facts.maps.runs = maps[i];
        EXPECT_EQ(*found, facts) << i;
    }
    EXPECT_EQ(again.FindSample("/fonts/face.ttf", stamp, 0, 8), QByteArray("digest"));
    EXPECT_EQ(again.Find("/fonts/face.ttf", FileStamp{1234, 5679}, 0), nullptr) << "the file changed since";
}

} // namespace
} // namespace surface
