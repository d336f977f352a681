/*
 * Picks one translation from the languages the environment asks for and keeps it installed as long
 * as the object lives. The constructor reduces each entry of RequestedLanguages to a language code
 * and installs the first translation that loads.
 */
#include "sign/Translation.h"

#include <QCoreApplication>

namespace sign {

namespace {

// "de_DE.UTF-8@euro" -> "de": the translations are per language, not per country.
QString LanguageCode(const QString& entry)
{
    // A mark that is absent leaves the text whole: "pt-BR" gives "pt", "C.UTF-8" gives "c".
    QString code = entry.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    code = code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    return code.toLower();
}

}  // namespace

QStringList RequestedLanguages(const QProcessEnvironment& environment)
{
    QStringList languages;
    for (const QString& entry :
         environment.value(QStringLiteral("LANGUAGE")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        languages << entry;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment.value(QLatin1String(name));
        // An empty variable counts as unset: with LC_ALL empty and LANG "de_DE", LANG is taken.
        if (!value.isEmpty()) {
            languages << value;
            break;
        }
    }
    return languages;
}

Translation::Translation(const QProcessEnvironment& environment)
{
    for (const QString& entry : RequestedLanguages(environment)) {
        const QString code = LanguageCode(entry);
        // Ends the search instead of skipping the entry: "en:de" stays English.
        if (code == QLatin1String("en") || code == QLatin1String("c") || code == QLatin1String("posix"))
            return;
        // Built into the program, so where it is installed does not matter.
        if (!code.isEmpty() && translator_.load(QStringLiteral(":/i18n/marquell_%1.qm").arg(code))) {
            QCoreApplication::installTranslator(&translator_);
            language_ = code;
            return;
        }
    }
}

Translation::~Translation()
{
    // language_ is set only once the translator is installed, so empty means there is nothing to
    // remove.
    if (!language_.isEmpty())
        QCoreApplication::removeTranslator(&translator_);
}

}  // namespace sign
