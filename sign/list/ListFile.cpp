#include "sign/list/ListFile.h"

#include "sign/AtomicFileStream.h"
#include "sign/list/InputError.h"
#include "sign/list/ListInput.h"
#include "sign/list/MessageListFile.h"
#include "sign/Names.h"
#include "sign/list/Printable.h"
#include "sign/SignBuild.h"
#include "sign/list/Utf8.h"

#include "render/MessageLine.h"

#include <QCoreApplication>

#include <map>

namespace sign {
namespace {

const QByteArray Magic = "marquell-list";
// Longer than any line a list of valid messages needs: a text of 1000 characters written as
// "\xHH" escapes, a long font name and the rest.
constexpr qsizetype MaxLineLength = 16384;
// The version that brought the "profile" line.
constexpr int ProfileVersion = 2;

[[noreturn]] void Fail(const QString& where, const QString& reason)
{
    throw InputError(QStringLiteral("%1: %2").arg(where, reason).toStdString());
}

// The lines of a list, "\r\n" or "\n" ended, after a byte order mark some editors put first.
QStringList SplitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// What can be wrong with a field of a line, each a whole sentence so that a translation can
// order it. A setting's sentences take its keyword as %1, before the numbers they fill in.
struct FieldTexts {
    const char* missing = nullptr;
    const char* notNumber = nullptr;
    const char* outOfRange = nullptr;
    const char* notYesNo = nullptr;
    const char* unquoted = nullptr;
    const char* blankAfter = nullptr;
    const char* badHex = nullptr;
    const char* badEscape = nullptr;
    const char* unclosed = nullptr;
};

const FieldTexts EffectTexts{
    .missing = QT_TRANSLATE_NOOP("sign", "the effect is missing"),
    .unquoted = QT_TRANSLATE_NOOP("sign", "the effect must be in double quotes"),
    .blankAfter = QT_TRANSLATE_NOOP("sign", "a blank belongs after the closing quote of the effect"),
    .badHex = QT_TRANSLATE_NOOP("sign", "\\x in the effect needs two hexadecimal digits"),
    .badEscape = QT_TRANSLATE_NOOP("sign", "unknown escape \"\\%1\" in the effect; use \\\" \\\\ \\n \\r \\t or \\xHH"),
    .unclosed = QT_TRANSLATE_NOOP("sign", "the effect has no closing quote"),
};
const FieldTexts FontTexts{
    .missing = QT_TRANSLATE_NOOP("sign", "the font is missing"),
    .unquoted = QT_TRANSLATE_NOOP("sign", "the font must be in double quotes"),
    .blankAfter = QT_TRANSLATE_NOOP("sign", "a blank belongs after the closing quote of the font"),
    .badHex = QT_TRANSLATE_NOOP("sign", "\\x in the font needs two hexadecimal digits"),
    .badEscape = QT_TRANSLATE_NOOP("sign", "unknown escape \"\\%1\" in the font; use \\\" \\\\ \\n \\r \\t or \\xHH"),
    .unclosed = QT_TRANSLATE_NOOP("sign", "the font has no closing quote"),
};
const FieldTexts SizeTexts{
    .missing = QT_TRANSLATE_NOOP("sign", "the size is missing"),
    .notNumber = QT_TRANSLATE_NOOP("sign", "the size \"%1\" is no whole number"),
};
const FieldTexts StyleTexts{
    .missing = QT_TRANSLATE_NOOP("sign", "the style is missing"),
    .unquoted = QT_TRANSLATE_NOOP("sign", "the style must be in double quotes"),
    .blankAfter = QT_TRANSLATE_NOOP("sign", "a blank belongs after the closing quote of the style"),
    .badHex = QT_TRANSLATE_NOOP("sign", "\\x in the style needs two hexadecimal digits"),
    .badEscape = QT_TRANSLATE_NOOP("sign", "unknown escape \"\\%1\" in the style; use \\\" \\\\ \\n \\r \\t or \\xHH"),
    .unclosed = QT_TRANSLATE_NOOP("sign", "the style has no closing quote"),
};
const FieldTexts TextTexts{
    .missing = QT_TRANSLATE_NOOP("sign", "the text is missing"),
    .unquoted = QT_TRANSLATE_NOOP("sign", "the text must be in double quotes"),
    .blankAfter = QT_TRANSLATE_NOOP("sign", "a blank belongs after the closing quote of the text"),
    .badHex = QT_TRANSLATE_NOOP("sign", "\\x in the text needs two hexadecimal digits"),
    .badEscape = QT_TRANSLATE_NOOP("sign", "unknown escape \"\\%1\" in the text; use \\\" \\\\ \\n \\r \\t or \\xHH"),
    .unclosed = QT_TRANSLATE_NOOP("sign", "the text has no closing quote"),
};
const FieldTexts ProfileNameTexts{
    .missing = QT_TRANSLATE_NOOP("sign", "the profile's name is missing"),
    .unquoted = QT_TRANSLATE_NOOP("sign", "the profile's name must be in double quotes"),
    .blankAfter = QT_TRANSLATE_NOOP("sign", "a blank belongs after the closing quote of the profile's name"),
    .badHex = QT_TRANSLATE_NOOP("sign", "\\x in the profile's name needs two hexadecimal digits"),
    .badEscape = QT_TRANSLATE_NOOP("sign",
                                   "unknown escape \"\\%1\" in the profile's name; use \\\" \\\\ \\n \\r \\t or \\xHH"),
    .unclosed = QT_TRANSLATE_NOOP("sign", "the profile's name has no closing quote"),
};
const FieldTexts FormatNameTexts{.missing = QT_TRANSLATE_NOOP("sign", "the format name is missing")};
const FieldTexts FormatVersionTexts{.missing = QT_TRANSLATE_NOOP("sign", "the format version is missing")};
const FieldTexts KeywordTexts{.missing = QT_TRANSLATE_NOOP("sign", "the keyword is missing")};
const FieldTexts SettingTexts{
    .missing = QT_TRANSLATE_NOOP("sign", "%1 is missing"),
    .notNumber = QT_TRANSLATE_NOOP("sign", "%1 \"%2\" is no whole number"),
    .outOfRange = QT_TRANSLATE_NOOP("sign", "%1 %2 is not from %3 to %4"),
    .notYesNo = QT_TRANSLATE_NOOP("sign", "%1 is \"yes\" or \"no\", not \"%2\""),
};

// A field of a line: its sentences, and for a setting its keyword.
struct Field {
    Field(const FieldTexts& texts, const QString& keyword = {}) : texts(texts), keyword(keyword) {}

    const FieldTexts& texts;
    QString keyword;

    QString Says(const char* FieldTexts::*text) const
    {
        const QString sentence = QCoreApplication::translate("sign", texts.*text);
        return keyword.isEmpty() ? sentence : sentence.arg(keyword);
    }
};

// Reads the fields of one line of the versioned format: words, whole numbers and quoted texts.
class Fields {
public:
    Fields(QStringView line, const QString& where) : rest_(line), where_(where) {}

    bool AtEnd()
    {
        SkipBlanks();
        return rest_.isEmpty();
    }

    QString Word(const Field& field)
    {
        SkipBlanks();
        qsizetype end = 0;
        while (end < rest_.size() && rest_[end] != QLatin1Char(' ') && rest_[end] != QLatin1Char('\t'))
            ++end;
        if (end == 0)
            Fail(where_, field.Says(&FieldTexts::missing));
        const QString word = rest_.first(end).toString();
        rest_ = rest_.sliced(end);
        return word;
    }

    int Integer(const Field& field)
    {
        const QString word = Word(field);
        bool ok = false;
        const int value = word.toInt(&ok, 10);
        if (!ok || word.startsWith(QLatin1Char('+')))
            Fail(where_, field.Says(&FieldTexts::notNumber).arg(Excerpt(word)));
        return value;
    }

    int Number(const Field& field, int min, int max)
    {
        const int value = Integer(field);
        if (value < min || value > max)
            Fail(where_, field.Says(&FieldTexts::outOfRange)
                             .arg(QString::number(value), QString::number(min), QString::number(max)));
        return value;
    }

    bool YesNo(const Field& field)
    {
        const QString word = Word(field);
        if (word == QStringLiteral("yes"))
            return true;
        if (word != QStringLiteral("no"))
            Fail(where_, field.Says(&FieldTexts::notYesNo).arg(Excerpt(word)));
        return false;
    }

    // A text in double quotes; \" \\ \n \r \t and \xHH stand for their characters.
    QString Quoted(const Field& field)
    {
        SkipBlanks();
        if (rest_.isEmpty())
            Fail(where_, field.Says(&FieldTexts::missing));
        if (rest_.front() != QLatin1Char('"'))
            Fail(where_, field.Says(&FieldTexts::unquoted));
        QString text;
        for (qsizetype i = 1; i < rest_.size(); ++i) {
            const QChar c = rest_[i];
            if (c == QLatin1Char('"')) {
                rest_ = rest_.sliced(i + 1);
                if (!rest_.isEmpty() && rest_.front() != QLatin1Char(' ') && rest_.front() != QLatin1Char('\t'))
                    Fail(where_, field.Says(&FieldTexts::blankAfter));
                return text;
            }
            if (c != QLatin1Char('\\')) {
                text += c;
                continue;
            }
            if (++i >= rest_.size())
                break;
            switch (rest_[i].unicode()) {
            case '"': text += QLatin1Char('"'); break;
            case '\\': text += QLatin1Char('\\'); break;
            case 'n': text += QLatin1Char('\n'); break;
            case 'r': text += QLatin1Char('\r'); break;
            case 't': text += QLatin1Char('\t'); break;
            case 'x': {
                bool ok = i + 2 < rest_.size();
                const uint code = ok ? rest_.sliced(i + 1, 2).toUInt(&ok, 16) : 0;
                if (!ok)
                    Fail(where_, field.Says(&FieldTexts::badHex));
                text += QChar(char16_t(code));
                i += 2;
                break;
            }
            default:
                Fail(where_, field.Says(&FieldTexts::badEscape).arg(Printable(rest_.sliced(i, 1))));
            }
        }
        Fail(where_, field.Says(&FieldTexts::unclosed));
    }

private:
    void SkipBlanks()
    {
        while (!rest_.isEmpty() && (rest_.front() == QLatin1Char(' ') || rest_.front() == QLatin1Char('\t')))
            rest_ = rest_.sliced(1);
    }

    QStringView rest_;
    const QString& where_;
};

QString WarningForFont(const QString& font, const QStringList& fonts, const QString& where)
{
    if (fonts.isEmpty() || fonts.contains(font))
        return {};
    return QStringLiteral("%1: %2").arg(
        where, QCoreApplication::translate("sign", "font \"%1\" is not offered here; drawing with \"%2\", as the window does")
                   .arg(Excerpt(font), Printable(fonts.first())));
}

ListMessage ReadMessage(Fields& fields)
{
    ListMessage message;
    message.effect = fields.Quoted({EffectTexts});
    message.font = fields.Quoted({FontTexts});
    message.size = fields.Integer({SizeTexts});
    message.style = fields.Quoted({StyleTexts});
    message.text = fields.Quoted({TextTexts});
    return message;
}

// Reads one setting's value into the settings; false for a keyword that names no setting in
// that version of the format.
bool ReadSetting(const QString& keyword, Fields& fields, ListSettings& s, int version, const QString& where)
{
    const Field setting{SettingTexts, keyword};
    if (keyword == QStringLiteral("width"))
        s.widthPanels = fields.Number(setting, MinWidthPanels, MaxWidthPanels);
    else if (keyword == QStringLiteral("height"))
        s.heightPanels = fields.Number(setting, MinHeightPanels, MaxHeightPanels);
    else if (keyword == QStringLiteral("delay"))
        s.delay = fields.Number(setting, MinDelay, MaxDelay);
    else if (keyword == QStringLiteral("shift8"))
        s.shift8 = fields.YesNo(setting);
    else if (keyword == QStringLiteral("center"))
        s.vertical = fields.YesNo(setting);
    else if (keyword == QStringLiteral("animate"))
        s.animate = fields.YesNo(setting);
    else if (keyword == QStringLiteral("all-messages"))
        s.allMessages = fields.YesNo(setting);
    else if (keyword == QStringLiteral("leds"))
        s.leds = fields.YesNo(setting);
    else if (keyword == QStringLiteral("even-led-size"))
        s.evenLedSize = fields.YesNo(setting);
    else if (keyword == QStringLiteral("colour")) {
        const QString word = fields.Word(setting);
        const std::optional<surface::Color> colour = ReadColor(word);
        if (!colour)
            Fail(where, QCoreApplication::translate(
                            "sign", "\"%1\" is no colour; choose White, Red, Amber, Green, Blue or #RRGGBB")
                            .arg(Excerpt(word)));
        s.color = *colour;
    } else if (keyword == QStringLiteral("profile")) {
        if (version < ProfileVersion)
            Fail(where, QCoreApplication::translate("sign", "profile came with list format version %1; the first "
                                                            "line must then be \"marquell-list %1\"")
                            .arg(ProfileVersion));
        s.profile = fields.Quoted({ProfileNameTexts});
        if (s.profile.trimmed().isEmpty())
            Fail(where, QCoreApplication::translate("sign", "the profile's name is empty; leave the line out for no profile"));
    } else
        return false;
    return true;
}

int ReadVersion(const QString& line, const QString& where)
{
    Fields fields(line, where);
    fields.Word({FormatNameTexts});
    const QString word = fields.Word({FormatVersionTexts});
    bool ok = false;
    const int version = word.toInt(&ok, 10);
    if (!ok || version < 1 || !fields.AtEnd())
        Fail(where, QCoreApplication::translate("sign", "the first line must be \"marquell-list %1\"").arg(ListFormatVersion));
    if (version > ListFormatVersion)
        Fail(where, QCoreApplication::translate(
                        "sign", "list format version %1 is newer than this program reads (%2); a newer Marquell wrote it")
                        .arg(version)
                        .arg(ListFormatVersion));
    return version;
}

SignList ParseVersioned(const QStringList& lines, const QString& name, const QStringList& fonts)
{
    SignList list;
    const int version = ReadVersion(lines.constFirst(), name + QStringLiteral(":1"));
    std::map<QString, int> given;  // setting -> the line it was given on
    for (int i = 1; i < lines.size(); ++i) {
        const QString where = QStringLiteral("%1:%2").arg(name).arg(i + 1);
        const QString& line = lines[i];
        if (line.size() > MaxLineLength)
            Fail(where, QCoreApplication::translate("sign", "line longer than %1 characters").arg(MaxLineLength));
        Fields fields(line, where);
        if (fields.AtEnd() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const QString keyword = fields.Word({KeywordTexts});
        if (keyword == QStringLiteral("message")) {
            const ListMessage message = ReadMessage(fields);
            if (!fields.AtEnd())
                Fail(where, QCoreApplication::translate("sign", "a message line ends after its text"));
            CheckMessage(message, where);
            if (const QString warning = WarningForFont(message.font, fonts, where); !warning.isEmpty())
                list.warnings.append(warning);
            list.messages.push_back(message);
            continue;
        }
        if (const auto before = given.find(keyword); before != given.end())
            Fail(where, QCoreApplication::translate("sign", "%1 is given twice, first on line %2")
                            .arg(keyword)
                            .arg(before->second));
        if (!ReadSetting(keyword, fields, list.settings, version, where))
            Fail(where, QCoreApplication::translate("sign", "unknown keyword \"%1\"").arg(Excerpt(keyword)));
        if (!fields.AtEnd())
            Fail(where, QCoreApplication::translate("sign", "%1 takes one value").arg(keyword));
        given[keyword] = i + 1;
        if (keyword == QStringLiteral("profile"))
            list.profileWhere = where;
    }
    if (list.messages.empty())
        Fail(name, QCoreApplication::translate("sign", "holds no message"));
    return list;
}

SignList ParsePlain(const QStringList& lines, const QString& name, const QStringList& fonts)
{
    SignList list;
    list.plain = true;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QString where = QStringLiteral("%1:%2").arg(name).arg(i + 1);
        if (const QString warning = CheckMessageLine(lines[i], fonts, where); !warning.isEmpty())
            list.warnings.append(warning);
        list.messages.push_back(MessageOfLine(lines[i], fonts));
    }
    if (list.messages.empty())
        Fail(name, QCoreApplication::translate("sign", "holds no message line"));
    return list;
}

// The line of the first invalid byte, counted from 1.
int LineOf(const QByteArray& bytes, qsizetype offset)
{
    return int(QByteArrayView(bytes).first(offset).count('\n')) + 1;
}

QString QuotedText(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\')
            quoted += QLatin1Char('\\') + c;
        else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
            quoted += Printable(QStringView(&c, 1));
        else
            quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString YesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

std::optional<surface::Color> ReadColor(const QString& text)
{
    for (const SignColorName& colour : SignColors)
        if (text.trimmed().compare(QLatin1String(colour.name), Qt::CaseInsensitive) == 0)
            return colour.color;
    bool ok = text.size() == 7 && text.startsWith(QLatin1Char('#'));
    const uint rgb = ok ? text.mid(1).toUInt(&ok, 16) : 0;
    if (!ok)
        return std::nullopt;
    return surface::Color{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
}

QString ColorText(surface::Color color)
{
    for (const SignColorName& colour : SignColors)
        if (colour.color == color)
            return QLatin1String(colour.name);
    return QStringLiteral("#%1").arg((uint(color.r) << 16) | (uint(color.g) << 8) | color.b, 6, 16, QLatin1Char('0')).toUpper();
}

SignList ParseList(const QByteArray& bytes, const QString& name, const QStringList& fonts)
{
    const QString shown = Printable(name);
    CheckListLines(bytes, shown);
    if (const qsizetype bad = InvalidUtf8At(bytes); bad >= 0)
        DecodeUtf8(bytes, QStringLiteral("%1:%2").arg(shown).arg(LineOf(bytes, bad)));
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = SplitLines(text);
    if (!lines.isEmpty() && lines.constFirst().startsWith(QLatin1String(Magic)))
        return ParseVersioned(lines, shown, fonts);
    return ParsePlain(lines, shown, fonts);
}

SignList ReadList(const QString& path, const QStringList& fonts)
{
    return ParseList(ReadListBytes(path), ListName(path), fonts);
}

QString UnknownProfileWarning(const SignList& list, const std::vector<SignProfile>& profiles)
{
    if (list.settings.profile.isEmpty() || FindProfile(profiles, list.settings.profile))
        return {};
    return QStringLiteral("%1: %2").arg(
        list.profileWhere,
        QCoreApplication::translate("sign", "sign profile \"%1\" is neither built in nor among the user's profiles "
                                            "(%2); its limits are not checked")
            .arg(Excerpt(list.settings.profile), Printable(UserProfilesPath())));
}

QByteArray FormatList(const SignList& list)
{
    const ListSettings& s = list.settings;
    QString text = QStringLiteral("marquell-list %1\n").arg(s.profile.isEmpty() ? 1 : ProfileVersion);
    text += QStringLiteral("# Marquell message list: the sign's settings, then one message a line with its effect, "
                           "font, size, style and text.\n");
    text += QStringLiteral("width %1\nheight %2\ndelay %3\n").arg(s.widthPanels).arg(s.heightPanels).arg(s.delay);
    text += QStringLiteral("shift8 %1\ncenter %2\nanimate %3\nall-messages %4\n")
                .arg(YesNo(s.shift8), YesNo(s.vertical), YesNo(s.animate), YesNo(s.allMessages));
    text += QStringLiteral("colour %1\nleds %2\neven-led-size %3\n")
                .arg(ColorText(s.color), YesNo(s.leds), YesNo(s.evenLedSize));
    if (!s.profile.isEmpty())
        text += QStringLiteral("profile %1\n").arg(QuotedText(s.profile));
    for (const ListMessage& m : list.messages)
        text += QStringLiteral("message %1 %2 %3 %4 %5\n")
                    .arg(QuotedText(m.effect), QuotedText(m.font), QString::number(m.size), QuotedText(m.style),
                         QuotedText(m.text));
    return text.toUtf8();
}

void WriteList(const SignList& list, const QString& path)
{
    const QByteArray bytes = FormatList(list);
    AtomicFileStream file(path);
    file.Write(bytes.constData(), size_t(bytes.size()));
    file.Commit();
}

} // namespace sign
