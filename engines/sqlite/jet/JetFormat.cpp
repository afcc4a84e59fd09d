// Jet's date formats and the SQL function Format, which picks the date or
// the number formatting by the value and the format.
#include "engines/sqlite/jet/JetFormat.h"

#include "engines/sqlite/jet/JetArgs.h"

#include <QLocale>

#include <sqlite3.h>

#include <vector>

namespace pellmor::data::jet::detail {
namespace {

// One piece of a date format: a run of one format letter, or literal text.
struct DateToken {
    QChar letter; // lower case; null for literal text
    qsizetype run = 0;
    QString literal;
};

QChar dateSeparator()
{
    for (const QChar c : QLocale().dateFormat(QLocale::ShortFormat))
        if (!c.isLetter())
            return c;
    return QLatin1Char('/');
}

std::vector<DateToken> tokenizeDate(const QString& format)
{
    std::vector<DateToken> tokens;
    auto literal = [&](const QString& text) {
        if (tokens.empty() || !tokens.back().letter.isNull())
            tokens.push_back({});
        tokens.back().literal += text;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype close = format.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            literal(format.mid(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == QLatin1Char('\\') && i + 1 < format.size()) {
            literal(format.mid(i + 1, 1));
            i += 2;
        } else if (c == QLatin1Char('/')) {
            literal(dateSeparator());
            ++i;
        } else if (QStringLiteral("dmyqwhns").contains(lower)) {
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run].toLower() == lower)
                ++run;
            tokens.push_back({lower, run, {}});
            i += run;
        } else {
            literal(QString(c));
            ++i;
        }
    }
    return tokens;
}

// "m" is the minute when the letter token before it is an hour or the one
// after it a second: "hh:mm", "mm:ss".
bool isMinute(const std::vector<DateToken>& tokens, std::size_t at)
{
    for (std::size_t i = at; i-- > 0;)
        if (!tokens[i].letter.isNull()) {
            if (tokens[i].letter == QLatin1Char('h'))
                return true;
            break;
        }
    for (std::size_t i = at + 1; i < tokens.size(); ++i)
        if (!tokens[i].letter.isNull())
            return tokens[i].letter == QLatin1Char('s');
    return false;
}

QString twoDigits(int n) { return QString::asprintf("%02d", n); }

QString shortDate(const QDate& date)
{
    // Qt's short formats mostly write two-digit years ("dd.MM.yy"); Jet's short
    // date writes four, so a lone "yy" is widened.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return QLocale().toString(date, format);
}

QString dateField(const std::vector<DateToken>& tokens, std::size_t at, const JetDateTime& value)
{
    const DateToken& token = tokens[at];
    const QDate& d = value.date;
    const QTime& t = value.time;
    const QLocale locale;
    switch (token.letter.unicode()) {
    case 'd':
        switch (token.run) {
        case 1: return QString::number(d.day());
        case 2: return twoDigits(d.day());
        case 3: return locale.standaloneDayName(d.dayOfWeek(), QLocale::ShortFormat);
        case 4: return locale.standaloneDayName(d.dayOfWeek(), QLocale::LongFormat);
        case 5: return shortDate(d);
        default: return locale.toString(d, QLocale::LongFormat);
        }
    case 'm':
        if (token.run <= 2 && isMinute(tokens, at))
            return token.run == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
        switch (token.run) {
        case 1: return QString::number(d.month());
        case 2: return twoDigits(d.month());
        case 3: return locale.standaloneMonthName(d.month(), QLocale::ShortFormat);
        default: return locale.standaloneMonthName(d.month(), QLocale::LongFormat);
        }
    case 'y':
        if (token.run == 1)
            return QString::number(d.dayOfYear());
        if (token.run == 2)
            return twoDigits(d.year() % 100);
        return QString::asprintf("%04d", d.year());
    case 'q': return QString::number(datePart(Interval::Quarter, value));
    case 'w': return QString::number(datePart(token.run == 1 ? Interval::Weekday : Interval::Week, value));
    case 'h': return token.run == 1 ? QString::number(t.hour()) : twoDigits(t.hour());
    case 'n': return token.run == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
    default: return token.run == 1 ? QString::number(t.second()) : twoDigits(t.second());
    }
}

// The named formats, written in the letters above or in the locale's own terms.
std::optional<QString> namedDate(const JetDateTime& value, const QString& name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("short date"))
        return shortDate(value.date);
    if (key == QLatin1String("long date"))
        return QLocale().toString(value.date, QLocale::LongFormat);
    if (key == QLatin1String("short time"))
        return value.time.toString(QStringLiteral("HH:mm"));
    if (key == QLatin1String("long time"))
        return value.time.toString(QStringLiteral("HH:mm:ss"));
    if (key == QLatin1String("general date"))
        return shortDate(value.date) + (value.hasTime ? value.time.toString(QStringLiteral(" HH:mm:ss")) : QString());
    return std::nullopt;
}

} // namespace

QString formatDate(const JetDateTime& value, const QString& format)
{
    if (const auto named = namedDate(value, format))
        return *named;
    const auto tokens = tokenizeDate(format);
    QString text;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        text += tokens[i].letter.isNull() ? tokens[i].literal : dateField(tokens, i, value);
    return text;
}

namespace {

// Format(value[, format]): an ISO date text is formatted as a date, a number or
// numeric text as a number (or, with a date format, as Jet's date serial);
// other text comes back unchanged.
void format(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc == 2 && isNull(argv[1])))
        return sqlite3_result_null(context);
    const QString pattern = argc == 2 ? *textOf(argv[1]) : QString();
    const bool text = sqlite3_value_type(argv[0]) == SQLITE_TEXT || sqlite3_value_type(argv[0]) == SQLITE_BLOB;
    if (text) {
        const QString value = *textOf(argv[0]);
        if (const auto date = parseIsoDate(value))
            return resultText(context, pattern.isEmpty() ? namedDate(*date, QStringLiteral("general date")).value()
                                                         : formatDate(*date, pattern));
    }
    const auto number = numberOf(argv[0]);
    if (!number)
        return text ? sqlite3_result_value(context, argv[0]) : sqlite3_result_null(context);
    if (isDateFormat(pattern)) {
        const auto date = fromSerial(*number);
        return date ? resultText(context, formatDate(*date, pattern)) : sqlite3_result_null(context);
    }
    resultText(context, formatNumber(*number, pattern));
}

} // namespace

void registerFormatFunction(sqlite3* db)
{
    defineScalar(db, "Format", 1, format, Purity::Volatile);
    defineScalar(db, "Format", 2, format, Purity::Volatile);
}

} // namespace pellmor::data::jet::detail
