/*
 * Holds the shared argument and result conversions for the Jet functions over SQLite values.
 * textOf turns a value into text, numberOf reads text back into a number, and wholeOf and truthOf
 * build on numberOf. jetNumberText formats doubles for textOf. resultText and resultNumber hand
 * values back to SQLite. defineScalar and checkRegistration register functions and turn a failed
 * registration into a DbError.
 */
#include "engines/sqlite/jet/JetArgs.h"

#include "engines/DbError.h"

#include <QLocale>

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace pellmor::data::jet::detail {

void checkRegistration(sqlite3* db, int rc, const char* name)
{
    // sqlite3_errmsg reports the most recent failure on db, so this must run straight after the
    // call that produced rc.
    if (rc != SQLITE_OK)
        throw DbError(ErrorKind::Database, rc,
                      std::string("Cannot register the function ") + name + ": " + sqlite3_errmsg(db));
}

void defineScalar(sqlite3* db, const char* name, int argc, ScalarFunction function, Purity purity)
{
    int flags = SQLITE_UTF8;
    // Volatile leaves both flags off, so the planner cannot treat two calls with equal arguments
    // as one result.
    if (purity == Purity::Deterministic)
        flags |= SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    checkRegistration(db, sqlite3_create_function_v2(db, name, argc, flags, nullptr, function, nullptr, nullptr, nullptr),
                      name);
}

bool isNull(sqlite3_value* value) { return sqlite3_value_type(value) == SQLITE_NULL; }

QString shortestText(double number)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

QString jetNumberText(double number)
{
    // Negative zero compares equal to 0, so it also gives "0"; infinities and NaN skip the digit
    // handling.
    if (number == 0 || !std::isfinite(number))
        return number == 0 ? QStringLiteral("0") : shortestText(number);
    char buffer[64];
    // d.dddddddddddddde±x: the 15 significant digits of a Jet Double.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific, 14).ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    const bool negative = text.front() == '-';
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // Exponent 16 with digits "1" gives "1E+16", and the exponent is padded to two digits.
    if (exponent >= 15 || exponent < -4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        const int size = exponent < 0 ? -exponent : exponent;
        out += std::string("E") + (exponent < 0 ? '-' : '+') + (size < 10 ? "0" : "") + std::to_string(size);
    } else if (exponent < 0) {
        // Exponent -3 with digits "123" gives "0." plus two zeros plus "123", which is "0.00123".
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        // The first exponent + 1 digits come before the point: 1234.5 has exponent 3 and digits
        // "12345", which gives "1234.5"; 100 has digits "1", padded to "100".
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole)
            out += digits + std::string(whole - digits.size(), '0');
        else
            out += digits.substr(0, whole) + '.' + digits.substr(whole);
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

std::optional<QString> textOf(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(value));
    case SQLITE_FLOAT: {
        QString text = jetNumberText(sqlite3_value_double(value));
        return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    }
    default:
        // sqlite3_value_text runs before sqlite3_value_bytes, so the byte count is that of the
        // UTF-8 form.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                 sqlite3_value_bytes(value));
    }
}

std::optional<double> numberOf(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    default:
        break;
    }
    // Only text and blobs get here, so textOf never gives nothing; the C locale accepts only '.'
    // as the decimal point.
    const QString text = textOf(value)->trimmed();
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<long long> wholeOf(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_value_int64(value);
    const auto number = numberOf(value);
    // Long long ends near 9.22e18, so this bound keeps the cast in range.
    if (!number || std::fabs(*number) >= 9.2e18)
        return std::nullopt;
    return static_cast<long long>(std::nearbyint(*number)); // the default mode rounds half to even
}

std::optional<bool> truthOf(sqlite3_value* value)
{
    // Unlike numberOf, NULL here yields false rather than nothing.
    if (isNull(value))
        return false;
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_value_int64(value) != 0;
    const auto number = numberOf(value);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before utf8 is destroyed.
    sqlite3_result_text(context, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* context, double number)
{
    // Beyond 2^53 not every whole number is exact; keep such values as reals.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) <= 9007199254740992.0)
        sqlite3_result_int64(context, static_cast<long long>(number));
    else
        sqlite3_result_double(context, number);
}

} // namespace pellmor::data::jet::detail
