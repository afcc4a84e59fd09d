// Jet's mathematical functions: Exp, Log (natural, unlike SQLite's log),
// Atn, Sin, Cos, Tan and Sqr, and Partition. What Jet refuses (the root or
// the logarithm of a number it has none for, an Exp beyond a Double) stops
// the statement.
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetRefusal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pellmor::data::jet::detail {
namespace {

void sqr(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    if (*number < 0)
        return refuse(context, "Sqr", QStringLiteral("a negative number (%1) has no square root").arg(*textOf(argv[0])));
    resultNumber(context, std::sqrt(*number));
}

void log(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    if (*number <= 0)
        return refuse(context, "Log",
                      QStringLiteral("the number must be greater than 0, not %1").arg(*textOf(argv[0])));
    sqlite3_result_double(context, std::log(*number));
}

void exp(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    const double result = std::exp(*number);
    if (!std::isfinite(result))
        return refuse(context, "Exp", QStringLiteral("the result for %1 is beyond a Double").arg(*textOf(argv[0])));
    resultNumber(context, result);
}

template <double (*Function)(double)>
void plain(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto number = numberOf(argv[0]);
    if (!number)
        return sqlite3_result_null(context);
    resultNumber(context, Function(*number));
}

double atanOf(double x) { return std::atan(x); }
double sinOf(double x) { return std::sin(x); }
double cosOf(double x) { return std::cos(x); }
double tanOf(double x) { return std::tan(x); }

QString rightAligned(long long number, int width) { return QString::number(number).rightJustified(width, QLatin1Char(' ')); }

// Partition(number, start, stop, interval): the range holding the number as
// "lower:upper", each side padded with blanks to the width of stop + 1 so
// that the ranges sort as text: Partition(5, 0, 99, 5) is "  5:  9"; below
// start "   : -1", above stop "100:   ". The arguments are rounded half to
// even; a NULL among them, or text that holds no number, gives NULL.
void partition(sqlite3_context* context, int, sqlite3_value** argv)
{
    std::optional<long long> n[4];
    for (int i = 0; i < 4; ++i) {
        if (!numberOf(argv[i]))
            return sqlite3_result_null(context);
        n[i] = wholeOf(argv[i]);
        if (!n[i] || std::llabs(*n[i]) > 2147483647LL)
            return refuse(context, "Partition", QStringLiteral("%1 is no whole number of a Long").arg(*textOf(argv[i])));
    }
    const long long number = *n[0], start = *n[1], stop = *n[2], interval = *n[3];
    if (start < 0 || stop <= start || interval < 1)
        return refuse(context, "Partition",
                      QStringLiteral("start must be 0 or more, stop greater than start and interval at least 1 "
                                     "(start %1, stop %2, interval %3)")
                          .arg(start)
                          .arg(stop)
                          .arg(interval));
    const int width = static_cast<int>(QString::number(stop + 1).size());
    const QString blank(width, QLatin1Char(' '));
    QString range;
    if (number < start) {
        range = blank + ':' + rightAligned(start - 1, width);
    } else if (number > stop) {
        range = rightAligned(stop + 1, width) + ':' + blank;
    } else {
        const long long lower = start + (number - start) / interval * interval;
        range = rightAligned(lower, width) + ':' + rightAligned(std::min(lower + interval - 1, stop), width);
    }
    resultText(context, range);
}

} // namespace

void registerMathFunctions(sqlite3* db)
{
    defineScalar(db, "Sqr", 1, sqr, Purity::Deterministic);
    defineScalar(db, "Log", 1, log, Purity::Deterministic);
    defineScalar(db, "Exp", 1, exp, Purity::Deterministic);
    defineScalar(db, "Atn", 1, plain<atanOf>, Purity::Deterministic);
    defineScalar(db, "Sin", 1, plain<sinOf>, Purity::Deterministic);
    defineScalar(db, "Cos", 1, plain<cosOf>, Purity::Deterministic);
    defineScalar(db, "Tan", 1, plain<tanOf>, Purity::Deterministic);
    defineScalar(db, "Partition", 4, partition, Purity::Deterministic);
}

} // namespace pellmor::data::jet::detail
