// Which language the program speaks: the environment read as gettext reads it, the German
// translation built into the program, and English, the source text, whenever nothing else fits.
#include "sign/BuildMemory.h"
#include "sign/Translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace sign {
namespace {

// Starts from an empty environment, so the language settings of the machine running the tests
// cannot change a result.
QProcessEnvironment Environment(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables)
        environment.insert(QLatin1String(name), QString::fromUtf8(value));
    return environment;
}

// The requested list holds the entries as written, in order, with any encoding or modifier still
// attached; loaded is the short code of the translation finally chosen, so "de_DE.UTF-8@euro" is
// requested and "de" is loaded.
struct LanguageCase {
    const char* name;
    QProcessEnvironment environment;
    QStringList requested;
    QString loaded;  // empty: English
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the object's bytes.
void PrintTo(const LanguageCase& c, std::ostream* out)
{
    *out << c.name;
}

class LanguageTest : public ::testing::TestWithParam<LanguageCase> { };

TEST_P(LanguageTest, ReadsTheEnvironmentAsGettextAndLoadsTheFirstTranslated)
{
    const LanguageCase& c = GetParam();
    EXPECT_EQ(RequestedLanguages(c.environment), c.requested);
    // Must stay alive until the lookup below, because its destruction brings English back.
    const Translation translation(c.environment);
    EXPECT_EQ(translation.Language(), c.loaded);
    // A lookup without a translation returns the source text, which is how English is recognised.
    // The marker %L1 stays in both texts because no number is filled in here.
    EXPECT_EQ(QCoreApplication::translate("sign", "about %L1 KB"),
              c.loaded.isEmpty() ? QStringLiteral("about %L1 KB") : QStringLiteral("etwa %L1 KB"));
}

// In LanguageList, "xx" has no translation and is passed over, then "de_AT" falls back to "de";
// LANG is still listed after the LANGUAGE entries. English and POSIX count as found, so a "de"
// after them is not loaded. LC_ALL hides LC_MESSAGES and LANG. The names become test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    , LanguageTest,
    ::testing::Values(
        LanguageCase{"Nothing", {}, {}, ""},
        LanguageCase{"LanguageList",
                     Environment({{"LANGUAGE", "xx:de_AT:fr"}, {"LANG", "C.UTF-8"}}),
                     {"xx", "de_AT", "fr", "C.UTF-8"},
                     "de"},
        LanguageCase{"EnglishFirstWins", Environment({{"LANGUAGE", "en_GB:de"}}), {"en_GB", "de"}, ""},
        LanguageCase{"EmptyEntriesSkipped", Environment({{"LANGUAGE", "::de::"}}), {"de"}, "de"},
        LanguageCase{"LcAllBeforeLang",
                     Environment({{"LC_ALL", "de_DE.UTF-8@euro"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_US.UTF-8"}}),
                     {"de_DE.UTF-8@euro"},
                     "de"},
        LanguageCase{"LcMessagesBeforeLang", Environment({{"LC_MESSAGES", "de_CH"}, {"LANG", "C"}}), {"de_CH"}, "de"},
        LanguageCase{"LangAlone", Environment({{"LANG", "de_DE.UTF-8"}}), {"de_DE.UTF-8"}, "de"},
        LanguageCase{"CLocale", Environment({{"LANG", "C.UTF-8"}}), {"C.UTF-8"}, ""},
        LanguageCase{"PosixBeforeGerman", Environment({{"LANGUAGE", "POSIX:de"}}), {"POSIX", "de"}, ""},
        LanguageCase{"UnknownOnly", Environment({{"LANGUAGE", "xx_YY:tlh"}}), {"xx_YY", "tlh"}, ""}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

TEST(TranslationTest, LeavingRestoresEnglish)
{
    {
        const Translation german(Environment({{"LANGUAGE", "de"}}));
        ASSERT_EQ(german.Language(), QStringLiteral("de"));
        EXPECT_EQ(QCoreApplication::translate("sign", "Not in any installed font: "),
                  QStringLiteral("In keiner installierten Schrift: "));
    }
    // The block above has ended, so the translation is gone and the same lookup must give the
    // source text again.
    EXPECT_EQ(QCoreApplication::translate("sign", "Not in any installed font: "),
              QStringLiteral("Not in any installed font: "));
}

// Sizes written for people take the locale's digits; the C locale keeps today's text.
TEST(TranslationTest, ApproximateSizesFollowTheLocale)
{
    // The default locale belongs to the whole process, so both texts are taken first and the
    // system locale is put back before anything is checked. No translation is loaded, so only the
    // decimal sign differs. Units are decimal: 1,500,000,000 / 10^9 = 1.5.
    QLocale::setDefault(QLocale::c());
    const QString c = ApproximateSize(1'500'000'000);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = ApproximateSize(1'500'000'000);
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(c, QStringLiteral("about 1.5 GB"));
    EXPECT_EQ(german, QStringLiteral("about 1,5 GB"));
}

struct Entry {
    QString context, source, translation;
    bool unfinished = false;
};

// Reads the file as a stream, relying on its order: a context's name comes before its messages,
// and each message element opens an entry that the source and translation elements inside it then
// fill through entries.back().
std::vector<Entry> ReadTranslations(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<Entry> entries;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            entries.push_back(Entry{context, {}, {}, false});
        else if (xml.name() == QLatin1String("source"))
            entries.back().source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // The attribute is read first because readElementText moves the reader on to the
            // closing tag, where the attributes are no longer available.
            entries.back().unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            entries.back().translation = xml.readElementText();
        }
    }
    // atEnd() also holds after a parse error, so the loop ends the same way for a broken file;
    // only this check tells the two apart.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

// The place markers of a text, each once, with the locale's digits or not: "1,2".
std::string Markers(const QString& text)
{
    // The L is matched but not captured, so "%L2 of %1, %2" gives 2, 1, 2 and ends as "1,2".
    // Sorting lets a translation put its markers in another order than the English text.
    static const QRegularExpression marker(QStringLiteral("%L?([1-9][0-9]?)"));
    QStringList numbers;
    for (const QRegularExpressionMatch& m : marker.globalMatch(text))
        numbers << m.captured(1);
    numbers.sort();
    numbers.removeDuplicates();
    return numbers.join(QLatin1Char(',')).toStdString();
}

// Every text of the German file is translated, keeps the numbers its English text fills in,
// and is what the program, with its built-in translation, shows.
TEST(TranslationTest, EveryGermanTextIsTranslatedAndBuiltIn)
{
    const std::vector<Entry> entries = ReadTranslations(
        QStringLiteral(MARQUELL_SOURCE_DIR "/translations/marquell_de.ts"));
    // Guards the loop below, which would pass without checking anything if the file gave no
    // entries.
    ASSERT_GT(entries.size(), 100u);
    const Translation german(Environment({{"LANGUAGE", "de"}}));
    ASSERT_EQ(german.Language(), QStringLiteral("de"));
    for (const Entry& e : entries) {
        const std::string where = (e.context + QLatin1Char(' ') + e.source.left(60)).toStdString();
        EXPECT_FALSE(e.unfinished) << where;
        EXPECT_FALSE(e.translation.isEmpty()) << where;
        EXPECT_EQ(Markers(e.translation), Markers(e.source)) << where;
        // Looks the text up by context and source as the program does. A text missing from the
        // built-in translation comes back in English and so differs from the file's.
        EXPECT_EQ(
            QCoreApplication::translate(e.context.toUtf8().constData(), e.source.toUtf8().constData()).toStdString(),
            e.translation.toStdString());
    }
}

}  // namespace
}  // namespace sign
