#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace sign {

// The languages the user asks for, most wanted first, as gettext reads them: each entry of
// LANGUAGE (colon-separated), then the first of LC_ALL, LC_MESSAGES and LANG that is set.
// Entries come as the environment has them ("de_DE.UTF-8@euro").
QStringList RequestedLanguages(const QProcessEnvironment& environment);

// The program's texts in the first requested language that has a translation, installed in the
// running application while this lives. English is the source text: it is what shows when
// English, C or POSIX comes first, or when no requested language has a translation.
class Translation {
public:
    explicit Translation(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~Translation();
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;

    // The language whose translation is installed ("de"); empty for English.
    QString Language() const { return language_; }

private:
    QTranslator translator_;
    QString language_;
};

}  // namespace sign
