// The SQL face of Jet's date functions: Year, Month, Day, Hour, Minute,
// Second, Weekday, DatePart, DateAdd, DateDiff, DateSerial, Date, Now, IsDate.
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetDateArgs.h"

#include <QDateTime>

#include <sqlite3.h>

namespace pellmor::data::jet::detail {

std::optional<JetDateTime> dateOf(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return fromSerial(sqlite3_value_double(value));
    default:
        return parseIsoDate(*textOf(value));
    }
}

namespace {

constexpr int jetTrue = -1;

// A bad interval is a mistake in the query, not in the data: it fails the
// statement rather than giving NULL on every row. When there is no interval,
// the result (NULL or the error) has been set.
std::optional<Interval> intervalOf(sqlite3_context* context, sqlite3_value* value)
{
    const auto text = textOf(value);
    if (!text) {
        sqlite3_result_null(context);
        return std::nullopt;
    }
    const auto interval = parseInterval(*text);
    if (!interval) {
        const QByteArray message = "Unknown date interval '" + text->toUtf8() + "'";
        sqlite3_result_error(context, message.constData(), static_cast<int>(message.size()));
    }
    return interval;
}

// The optional first day of the week; false (NULL set) when it is out of range.
bool firstDayOf(sqlite3_context* context, int argc, sqlite3_value** argv, int at, FirstDay& firstDay)
{
    if (argc <= at)
        return true;
    const auto given = wholeOf(argv[at]);
    if (!given || *given < 0 || *given > 7) {
        sqlite3_result_null(context);
        return false;
    }
    firstDay = static_cast<FirstDay>(*given);
    return true;
}

template <Interval Part>
void part(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const auto date = dateOf(argv[0]);
    FirstDay firstDay = sunday;
    if (!firstDayOf(context, argc, argv, 1, firstDay))
        return;
    if (!date)
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, datePart(Part, *date, firstDay));
}

void datePartFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const auto interval = intervalOf(context, argv[0]);
    if (!interval)
        return;
    FirstDay firstDay = sunday;
    if (!firstDayOf(context, argc, argv, 2, firstDay))
        return;
    const auto date = dateOf(argv[1]);
    if (!date)
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, datePart(*interval, *date, firstDay));
}

// DateAdd("m", 1, "2024-01-31") is "2024-02-29"; a time of day is written only
// when the date had one or hours, minutes or seconds were added.
void dateAddFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto interval = intervalOf(context, argv[0]);
    if (!interval)
        return;
    const auto count = wholeOf(argv[1]);
    const auto date = dateOf(argv[2]);
    if (!count || !date)
        return sqlite3_result_null(context);
    const auto result = dateAdd(*interval, *count, *date);
    if (!result)
        return sqlite3_result_null(context);
    resultText(context, isoText(*result));
}

void dateDiffFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const auto interval = intervalOf(context, argv[0]);
    if (!interval)
        return;
    FirstDay firstDay = sunday;
    if (!firstDayOf(context, argc, argv, 3, firstDay))
        return;
    const auto from = dateOf(argv[1]);
    const auto to = dateOf(argv[2]);
    if (!from || !to)
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, dateDiff(*interval, *from, *to, firstDay));
}

void dateSerialFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto year = wholeOf(argv[0]);
    const auto month = wholeOf(argv[1]);
    const auto day = wholeOf(argv[2]);
    if (!year || !month || !day)
        return sqlite3_result_null(context);
    const auto date = dateSerial(*year, *month, *day);
    if (!date)
        return sqlite3_result_null(context);
    resultText(context, isoText({*date, {0, 0}, false}));
}

void today(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, isoText({QDate::currentDate(), {0, 0}, false}));
}

void now(sqlite3_context* context, int, sqlite3_value**)
{
    const QDateTime current = QDateTime::currentDateTime();
    resultText(context, isoText({current.date(), QTime(current.time().hour(), current.time().minute(), current.time().second()), true}));
}

void isDate(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_int(context, sqlite3_value_type(argv[0]) == SQLITE_TEXT && dateOf(argv[0]) ? jetTrue : 0);
}

} // namespace

void registerDateFunctions(sqlite3* db)
{
    defineScalar(db, "Year", 1, part<Interval::Year>, Purity::Deterministic);
    defineScalar(db, "Month", 1, part<Interval::Month>, Purity::Deterministic);
    defineScalar(db, "Day", 1, part<Interval::Day>, Purity::Deterministic);
    defineScalar(db, "Hour", 1, part<Interval::Hour>, Purity::Deterministic);
    defineScalar(db, "Minute", 1, part<Interval::Minute>, Purity::Deterministic);
    defineScalar(db, "Second", 1, part<Interval::Second>, Purity::Deterministic);
    // Weekday with its first day of the week is with WeekdayName (JetDayNames.cpp).
    defineScalar(db, "Weekday", 1, part<Interval::Weekday>, Purity::Deterministic);
    // The week intervals read the locale's first day when given 0.
    defineScalar(db, "DatePart", 2, datePartFunction, Purity::Deterministic);
    defineScalar(db, "DatePart", 3, datePartFunction, Purity::Volatile);
    defineScalar(db, "DateAdd", 3, dateAddFunction, Purity::Deterministic);
    defineScalar(db, "DateDiff", 3, dateDiffFunction, Purity::Deterministic);
    defineScalar(db, "DateDiff", 4, dateDiffFunction, Purity::Volatile);
    defineScalar(db, "DateSerial", 3, dateSerialFunction, Purity::Deterministic);
    defineScalar(db, "Date", 0, today, Purity::Volatile);
    defineScalar(db, "Now", 0, now, Purity::Volatile);
    defineScalar(db, "IsDate", 1, isDate, Purity::Deterministic);
}

} // namespace pellmor::data::jet::detail
