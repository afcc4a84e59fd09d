// Jet's number formats: the placeholders, separators and sections of
// Format(number, format).
#include "engines/sqlite/jet/JetFormat.h"

#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetDecimal.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace pellmor::data::jet::detail {
namespace {

// Names are matched after trimming blanks and ignoring case. Any other text, "General Number"
// included, comes back unchanged, and isDateFormat relies on that to recognise a named number
// format.
QString namedNumberFormat(const QString& format)
{
    const QString key = format.trimmed().toLower();
    if (key == QLatin1String("fixed"))
        return QStringLiteral("0.00");
    if (key == QLatin1String("standard"))
        return QStringLiteral("#,##0.00");
    if (key == QLatin1String("percent"))
        return QStringLiteral("0.00%");
    return format;
}

// Splits at ";" outside quotes.
QStringList sections(const QString& format)
{
    // Starting with one empty part means a format with no ";" gives one section, and "0;" gives
    // two, the second empty; formatNumber treats an empty section as absent.
    QStringList parts{QString()};
    bool quoted = false;
    for (const QChar c : format) {
        // The quote characters stay in the part, so parseNumberPattern still sees the quoted text
        // as literal: '0;-0;"none"' splits into 0, -0 and "none" with its quotes.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted)
            parts.append(QString());
        else
            parts.back() += c;
    }
    return parts;
}

// The parts of one number section.
struct NumberPattern {
    // Prefix takes literal text before the first placeholder or point, suffix all literal text
    // after it, so text written between digits is moved behind them.
    QString prefix, suffix;
    int integerZeros = 0;  // digits always written before the point
    int fractionZeros = 0; // after the point, always written
    int fractionDigits = 0; // after the point, at most
    bool point = false, grouped = false, percent = false;
};

// Scans one character at a time. "#,##0.00" gives grouped, one integer zero, a point, two fraction
// digits and two fraction zeros.
NumberPattern parseNumberPattern(const QString& section)
{
    NumberPattern p;
    bool seenDigit = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        QString literal;
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenDigit = true;
            if (p.point) {
                ++p.fractionDigits;
                // fractionZeros becomes the position of the last "0" after the point, so in
                // "0.0#0" the "#" is also always written (three places).
                if (c == QLatin1Char('0'))
                    p.fractionZeros = p.fractionDigits;
            } else if (c == QLatin1Char('0')) {
                ++p.integerZeros;
            }
            continue;
        }
        if (c == QLatin1Char('.')) {
            p.point = true;
            // Setting seenDigit here sends literal text after a bare point to the suffix.
            seenDigit = true;
            continue;
        }
        // A "," after the point is not grouping; it is copied as literal text below.
        if (c == QLatin1Char(',') && !p.point) {
            p.grouped = true;
            continue;
        }
        if (c == QLatin1Char('%')) {
            p.percent = true;
            literal = QStringLiteral("%");
        } else if (c == QLatin1Char('"')) {
            // An unclosed quote copies the rest of the section; setting i to the closing quote
            // lets the loop's ++i step past it.
            const qsizetype close = section.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            literal = section.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            literal = section.mid(++i, 1);
        } else {
            literal = c;
        }
        (seenDigit ? p.suffix : p.prefix) += literal;
    }
    return p;
}

QString group(const QString& digits)
{
    const QString separator = QLocale().groupSeparator();
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose count of following digits, itself included, is
        // a multiple of three: "1234567" becomes "1.234.567" under German.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits[i];
    }
    return result;
}

QString applyNumberPattern(double magnitude, const NumberPattern& p, bool minus)
{
    const std::string rounded =
        roundDecimal(p.percent ? magnitude * 100 : magnitude, p.fractionDigits, Tie::AwayFromZero);
    const auto dot = rounded.find('.');
    QString whole = QString::fromStdString(rounded.substr(0, dot));
    QString fraction = dot == std::string::npos ? QString() : QString::fromStdString(rounded.substr(dot + 1));
    // Trailing zeros beyond the required ones are dropped: with "0.0#", 2.5 writes "2.5" and 2
    // writes "2.0".
    while (fraction.size() > p.fractionZeros && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // "#.##" writes 0.5 as ".5": a zero whole part is left out unless a "0" asks for it.
    if (whole == QLatin1String("0") && p.integerZeros == 0)
        whole.clear();
    while (whole.size() < p.integerZeros)
        whole.prepend(QLatin1Char('0'));
    if (p.grouped)
        whole = group(whole);
    QString text = p.prefix + whole;
    if (p.point)
        text += QLocale().decimalPoint() + fraction;
    text += p.suffix;
    // The sign is judged on the rounded digits, so -0.001 with "0.00" gives "0.00", not "-0.00".
    // The minus goes before the prefix.
    const bool zero = rounded.find_first_of("123456789") == std::string::npos;
    return minus && !zero ? QLatin1Char('-') + text : text;
}

QString generalNumber(double value)
{
    // Only the point is localised; no group separators are written.
    return shortestText(value).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

bool isDateFormat(const QString& format)
{
    // Named number formats are never date formats, although "Fixed" or "Percent" hold date
    // letters.
    if (namedNumberFormat(format) != format || format.trimmed().compare(QLatin1String("general number"), Qt::CaseInsensitive) == 0)
        return false;
    // Quoted and escaped text is literal in both kinds: '0;-0;"none"' is a
    // number format although "none" holds an "n".
    bool dateLetter = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = format.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? format.size() : close;
        } else if (c == QLatin1Char('\\')) {
            // Together with the loop's ++i this skips the escaped character, so "\d" is not a date
            // letter.
            ++i;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            // A digit placeholder anywhere makes it a number format. An empty format, or one with
            // only separators, is not a date format either.
            return false;
        } else if (QStringLiteral("dmyqwhns").contains(c.toLower())) {
            dateLetter = true;
        }
    }
    return dateLetter;
}

QString formatNumber(double value, const QString& format)
{
    if (format.isEmpty() || format.trimmed().compare(QLatin1String("general number"), Qt::CaseInsensitive) == 0)
        return generalNumber(value);
    const QStringList parts = sections(namedNumberFormat(format));
    // A negative value takes the second section with its magnitude and no automatic minus, so the
    // section writes its own sign: -5 with "0;(0)" gives "(5)". With the second section empty,
    // "0;;zero" gives "-5".
    if (value == 0 && parts.size() >= 3 && !parts[2].isEmpty())
        return applyNumberPattern(0, parseNumberPattern(parts[2]), false);
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty())
        return applyNumberPattern(-value, parseNumberPattern(parts[1]), false);
    return applyNumberPattern(std::fabs(value), parseNumberPattern(parts[0]), value < 0);
}

} // namespace pellmor::data::jet::detail
