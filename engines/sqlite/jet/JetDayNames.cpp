// Weekday with its first day of the week, WeekdayName and MonthName. The
// names are the locale's, as Format's "dddd" and "mmm" write them ("März",
// "Mär" under German); a number outside the week or the year is refused.
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetDateArgs.h"
#include "engines/sqlite/jet/JetRefusal.h"

#include <QLocale>

#include <sqlite3.h>

namespace pellmor::data::jet::detail {
namespace {

// The first day of the week, 0 (the locale's) to 7 (Saturday); nothing, the
// refusal set, for any other.
std::optional<FirstDay> firstDayArgument(sqlite3_context* context, const char* function, sqlite3_value* value)
{
    const auto given = wholeOf(value);
    if (!given || *given < 0 || *given > 7) {
        refuse(context, function,
               QStringLiteral("the first day of the week must be 0 to 7, not %1").arg(*textOf(value)));
        return std::nullopt;
    }
    return static_cast<FirstDay>(*given);
}

// What is no date gives NULL before the first day is looked at.
void weekday(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto date = dateOf(argv[0]);
    if (!date || isNull(argv[1]))
        return sqlite3_result_null(context);
    const auto firstDay = firstDayArgument(context, "Weekday", argv[1]);
    if (!firstDay)
        return;
    sqlite3_result_int64(context, datePart(Interval::Weekday, *date, *firstDay));
}

QLocale::FormatType lengthOf(int argc, sqlite3_value** argv, int at)
{
    return argc > at && truthOf(argv[at]).value_or(false) ? QLocale::ShortFormat : QLocale::LongFormat;
}

// WeekdayName(day[, abbreviate[, firstdayofweek]]): day 1 is the first day of
// the week, Sunday unless told otherwise: WeekdayName(1) is "Sonntag".
void weekdayName(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return sqlite3_result_null(context);
    FirstDay firstDay = sunday;
    if (argc == 3) {
        const auto given = firstDayArgument(context, "WeekdayName", argv[2]);
        if (!given)
            return;
        firstDay = *given == 0 ? QLocale().firstDayOfWeek() % 7 + 1 : *given;
    }
    const auto day = wholeOf(argv[0]);
    if (!day || *day < 1 || *day > 7)
        return refuse(context, "WeekdayName", QStringLiteral("the day must be 1 to 7, not %1").arg(*textOf(argv[0])));
    const int sundayBased = static_cast<int>((firstDay - 1 + *day - 1) % 7); // Sunday 0 … Saturday 6
    resultText(context, QLocale().standaloneDayName(sundayBased == 0 ? 7 : sundayBased, lengthOf(argc, argv, 1)));
}

void monthName(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return sqlite3_result_null(context);
    const auto month = wholeOf(argv[0]);
    if (!month || *month < 1 || *month > 12)
        return refuse(context, "MonthName", QStringLiteral("the month must be 1 to 12, not %1").arg(*textOf(argv[0])));
    resultText(context, QLocale().standaloneMonthName(static_cast<int>(*month), lengthOf(argc, argv, 1)));
}

} // namespace

// The names and the locale's first day depend on the locale.
void registerDayNames(sqlite3* db)
{
    defineScalar(db, "Weekday", 2, weekday, Purity::Volatile);
    for (int argc = 1; argc <= 3; ++argc)
        defineScalar(db, "WeekdayName", argc, weekdayName, Purity::Volatile);
    defineScalar(db, "MonthName", 1, monthName, Purity::Volatile);
    defineScalar(db, "MonthName", 2, monthName, Purity::Volatile);
}

} // namespace pellmor::data::jet::detail
