// Which language the program speaks: the environment read as gettext reads it, the German
// translation built into the program, and English, the source text, whenever nothing else fits.
#include "sign/BuildMemory.h"
#include "sign/Translation.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace sign {
namespace {

QProcessEnvironment Environment(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables)
        environment.insert(QLatin1String(name), QString::fromUtf8(value));
    return environment;
}

struct LanguageCase {
    const char* name;
    QProcessEnvironment environment;
    QStringList requested;
    QString loaded;  // empty: English
};

void PrintTo(const LanguageCase& c, std::ostream* out)
{
    *out << c.name;
}

class LanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageTest, ReadsTheEnvironmentAsGettextAndLoadsTheFirstTranslated)
{
    const LanguageCase& c = GetParam();
    EXPECT_EQ(RequestedLanguages(c.environment), c.requested);
    const Translation translation(c.environment);
    EXPECT_EQ(translation.Language(), c.loaded);
    EXPECT_EQ(QCoreApplication::translate("sign", "about %L1 KB"),
              c.loaded.isEmpty() ? QStringLiteral("about %L1 KB") : QStringLiteral("etwa %L1 KB"));
}

INSTANTIATE_TEST_SUITE_P(
    , LanguageTest,
    ::testing::Values(
        LanguageCase{"Nothing", {}, {}, ""},
        LanguageCase{"LanguageList", Environment({{"LANGUAGE", "xx:de_AT:fr"}, {"LANG", "C.UTF-8"}}),
                     {"xx", "de_AT", "fr", "C.UTF-8"}, "de"},
        LanguageCase{"EnglishFirstWins", Environment({{"LANGUAGE", "en_GB:de"}}), {"en_GB", "de"}, ""},
        LanguageCase{"EmptyEntriesSkipped", Environment({{"LANGUAGE", "::de::"}}), {"de"}, "de"},
        LanguageCase{"LcAllBeforeLang", Environment({{"LC_ALL", "de_DE.UTF-8@euro"}, {"LC_MESSAGES", "fr_FR"},
                                                     {"LANG", "en_US.UTF-8"}}),
                     {"de_DE.UTF-8@euro"}, "de"},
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
        EXPECT_EQ(QCoreApplication::translate("sign", "%1: holds no message line"),
                  QStringLiteral("%1: enthält keine Nachrichtenzeile"));
    }
    EXPECT_EQ(QCoreApplication::translate("sign", "%1: holds no message line"),
              QStringLiteral("%1: holds no message line"));
}

// Sizes written for people take the locale's digits; the C locale keeps today's text.
TEST(TranslationTest, ApproximateSizesFollowTheLocale)
{
    QLocale::setDefault(QLocale::c());
    const QString c = ApproximateSize(1'500'000'000);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = ApproximateSize(1'500'000'000);
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(c, QStringLiteral("about 1.5 GB"));
    EXPECT_EQ(german, QStringLiteral("about 1,5 GB"));
}

} // namespace
} // namespace sign
