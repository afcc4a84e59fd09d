// Jet's conversions beyond CStr, CLng, CInt and CDbl: CByte, CCur, CSng,
// CDec and CBool, and Hex and Oct. A value beyond the target's range is
// refused, as Jet stops on overflow; text that holds no number gives NULL,
// as it does for every number function of the program (JetArgs.h).
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetDecimal.h"
#include "engines/sqlite/jet/JetRefusal.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>

namespace pellmor::data::jet::detail {
namespace {

constexpr int jetTrue = -1;

void refuseRange(sqlite3_context* context, const char* function, sqlite3_value* value, const char* range)
{
    refuse(context, function, QStringLiteral("%1 is out of range (%2)").arg(*textOf(value), QLatin1String(range)));
}

// CByte rounds half to even as CLng does: CByte(255.5) is 256, refused.
void cByte(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    const auto whole = wholeOf(argv[0]);
    if (!whole) {
        if (numberOf(argv[0]))
            return refuseRange(context, "CByte", argv[0], "0 to 255");
        return sqlite3_result_null(context);
    }
    if (*whole < 0 || *whole > 255)
        return refuseRange(context, "CByte", argv[0], "0 to 255");
    sqlite3_result_int64(context, *whole);
}

double readDouble(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Currency keeps four decimals, rounded half to even: CCur(1.00005) is 1.
void cCur(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    if (std::fabs(*number) > 922337203685477.5807)
        return refuseRange(context, "CCur", argv[0], "-922337203685477.5808 to 922337203685477.5807");
    resultNumber(context, readDouble(roundDecimal(*number, 4, Tie::ToEven)));
}

// A Single holds about seven digits, and Jet shows seven: CSng(1.23456789)
// is 1.234568, the float's value to seven significant digits.
void cSng(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    if (std::fabs(*number) > std::numeric_limits<float>::max())
        return refuseRange(context, "CSng", argv[0], "-3.402823E+38 to 3.402823E+38");
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(static_cast<float>(*number)),
                                   std::chars_format::general, 7)
                         .ptr;
    resultNumber(context, readDouble(std::string(buffer, end)));
}

// The program computes in doubles: CDec checks Decimal's range and keeps the value.
void cDec(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    if (std::fabs(*number) > 79228162514264337593543950335.0)
        return refuseRange(context, "CDec", argv[0], "±79228162514264337593543950335");
    resultNumber(context, *number);
}

// CBool: a number is True (-1) unless 0; text may also say "True" or "False".
void cBool(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const QString word = textOf(argv[0])->trimmed();
        if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return sqlite3_result_int(context, jetTrue);
        if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return sqlite3_result_int(context, 0);
    }
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    sqlite3_result_int(context, *number != 0 ? jetTrue : 0);
}

// Hex and Oct round to a whole Long first; a negative one is written as its
// 32 bits (Hex(-1) is "FFFFFFFF"); beyond a Long, Jet overflows.
template <int Base>
void digitsOf(sqlite3_context* context, int, sqlite3_value** argv)
{
    const char* function = Base == 16 ? "Hex" : "Oct";
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    const auto whole = wholeOf(argv[0]);
    if (!whole) {
        if (numberOf(argv[0]))
            return refuseRange(context, function, argv[0], "-2147483648 to 2147483647");
        return sqlite3_result_null(context);
    }
    if (*whole < -2147483648LL || *whole > 2147483647LL)
        return refuseRange(context, function, argv[0], "-2147483648 to 2147483647");
    const auto bits = static_cast<unsigned long long>(static_cast<std::uint32_t>(*whole));
    resultText(context, QString::number(bits, Base).toUpper());
}

} // namespace

void registerConversionFunctions(sqlite3* db)
{
    defineScalar(db, "CByte", 1, cByte, Purity::Deterministic);
    defineScalar(db, "CCur", 1, cCur, Purity::Deterministic);
    defineScalar(db, "CSng", 1, cSng, Purity::Deterministic);
    defineScalar(db, "CDec", 1, cDec, Purity::Deterministic);
    defineScalar(db, "CBool", 1, cBool, Purity::Deterministic);
    defineScalar(db, "Hex", 1, digitsOf<16>, Purity::Deterministic);
    defineScalar(db, "Oct", 1, digitsOf<8>, Purity::Deterministic);
}

} // namespace pellmor::data::jet::detail
