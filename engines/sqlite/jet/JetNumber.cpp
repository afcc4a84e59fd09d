// Jet's numbers: Val, the conversions CStr, CLng, CInt and CDbl, and Int, Fix,
// Round, Abs and Sgn.
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetDecimal.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace pellmor::data::jet::detail {
namespace {

constexpr int jetTrue = -1;

// Val reads the number at the start of a text and ignores the rest, and, as
// Jet does, ignores blanks, tabs and line feeds anywhere in it: "12abc" → 12,
// " 3 4" → 34, "1.5e2" → 150, "&HFF" → 255, "abc" → 0. The point is always '.',
// whatever the locale.
double val(const QString& text)
{
    std::string s;
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s += c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?';

    if (s.size() > 1 && s[0] == '&') {
        const char base = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
        const int radix = base == 'H' ? 16 : base == 'O' ? 8 : 0;
        if (radix != 0) {
            long long number = 0;
            std::from_chars(s.data() + 2, s.data() + s.size(), number, radix);
            return static_cast<double>(number);
        }
    }

    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        return i > from;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool any = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        any = digits() || any;
    }
    if (!any)
        return 0;
    std::size_t end = i;
    // An exponent counts only when digits follow it; Jet also writes it "D".
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        s[i] = 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits())
            end = i;
    }
    double number = 0;
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    std::from_chars(first, s.data() + end, number);
    return number;
}

// A number given to Val is taken as it is: read back from its text, 1.5 would
// become 1 under a locale that writes "1,5".
void valFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_value(context, argv[0]);
    const auto text = textOf(argv[0]);
    if (!text)
        return sqlite3_result_null(context);
    resultNumber(context, val(*text));
}

void cStr(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto text = textOf(argv[0]);
    if (!text)
        return sqlite3_result_null(context);
    resultText(context, *text);
}

// CLng and CInt round half to even and give NULL (Jet's "#Error", overflow)
// outside their range: CInt(32767.5) is NULL, CInt(32766.5) is 32766.
template <long long Low, long long High>
void convertWhole(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto whole = wholeOf(argv[0]);
    if (!whole || *whole < Low || *whole > High)
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, *whole);
}

void cDbl(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    sqlite3_result_double(context, *number);
}

// Int(-2.5) is -3 (the floor), Fix(-2.5) is -2 (towards zero).
template <double (*Cut)(double)>
void cutFraction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_value(context, argv[0]);
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    resultNumber(context, Cut(*number));
}

double floorOf(double x) { return std::floor(x); }
double truncOf(double x) { return std::trunc(x); }

void round(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const auto number = numberOf(argv[0]);
    const auto digits = argc == 2 ? wholeOf(argv[1]) : std::optional<long long>(0);
    if (!number || !digits || *digits < 0 || *digits > 300)
        return sqlite3_result_null(context);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_value(context, argv[0]);
    const std::string text = roundDecimal(*number, static_cast<int>(*digits), Tie::ToEven);
    double rounded = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    resultNumber(context, rounded);
}

void abs(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const long long n = sqlite3_value_int64(argv[0]);
        if (n != std::numeric_limits<long long>::min())
            return sqlite3_result_int64(context, n < 0 ? -n : n);
    }
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    resultNumber(context, std::fabs(*number));
}

void sgn(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    sqlite3_result_int(context, *number > 0 ? 1 : *number < 0 ? -1 : 0);
}

// IsNumeric(NULL) is False in Jet, not NULL.
void isNumeric(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_int(context, numberOf(argv[0]) ? jetTrue : 0);
}

} // namespace

void registerNumberFunctions(sqlite3* db)
{
    defineScalar(db, "Val", 1, valFunction, Purity::Deterministic);
    // CStr writes a real in the locale's form: CStr(1.5) is "1,5" under German.
    defineScalar(db, "CStr", 1, cStr, Purity::Volatile);
    defineScalar(db, "CLng", 1, convertWhole<-2147483648LL, 2147483647LL>, Purity::Deterministic);
    defineScalar(db, "CInt", 1, convertWhole<-32768, 32767>, Purity::Deterministic);
    defineScalar(db, "CDbl", 1, cDbl, Purity::Deterministic);
    defineScalar(db, "Int", 1, cutFraction<floorOf>, Purity::Deterministic);
    defineScalar(db, "Fix", 1, cutFraction<truncOf>, Purity::Deterministic);
    defineScalar(db, "Round", 1, round, Purity::Deterministic);
    defineScalar(db, "Round", 2, round, Purity::Deterministic);
    defineScalar(db, "Abs", 1, abs, Purity::Deterministic);
    defineScalar(db, "Sgn", 1, sgn, Purity::Deterministic);
    defineScalar(db, "IsNumeric", 1, isNumeric, Purity::Deterministic);
}

} // namespace pellmor::data::jet::detail
