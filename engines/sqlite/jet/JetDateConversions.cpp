// CDate, DateValue, TimeValue and TimeSerial. A time without a date is Jet's
// time on its day zero, 1899-12-30, written "1899-12-30 14:30:00" as every
// other date of the program; at midnight it is that day alone.
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetDateArgs.h"
#include "engines/sqlite/jet/JetRefusal.h"

#include <QRegularExpression>

#include <cstdlib>

#include <sqlite3.h>

namespace pellmor::data::jet::detail {
namespace {

const QDate dayZero(1899, 12, 30);

JetDateTime timeOfDay(const QTime& time) { return {dayZero, time, time != QTime(0, 0)}; }

// "14:30" or "6:30:15": a time of day written alone.
std::optional<QTime> parseTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d{1,2}):(\d{2})(?::(\d{2}))?\s*$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

// A date, or a time of day alone, in the forms the program reads dates.
std::optional<JetDateTime> dateOrTimeOf(sqlite3_value* value)
{
    if (const auto date = dateOf(value))
        return date;
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    if (const auto time = parseTime(*textOf(value)))
        return timeOfDay(*time);
    return std::nullopt;
}

void cDate(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto value = dateOrTimeOf(argv[0]);
    if (!value)
        return sqlite3_result_null(context);
    resultText(context, isoText(*value));
}

void dateValue(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto value = dateOrTimeOf(argv[0]);
    if (!value)
        return sqlite3_result_null(context);
    resultText(context, isoText({value->date, QTime(0, 0), false}));
}

void timeValue(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto value = dateOrTimeOf(argv[0]);
    if (!value)
        return sqlite3_result_null(context);
    resultText(context, isoText(timeOfDay(value->time)));
}

// TimeSerial(h, m, s) carries over as DateSerial does: TimeSerial(12, -15, 0)
// is 11:45, TimeSerial(25, 0, 0) one o'clock of the day after day zero.
void timeSerial(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto hour = wholeOf(argv[0]);
    const auto minute = wholeOf(argv[1]);
    const auto second = wholeOf(argv[2]);
    if (!hour || !minute || !second)
        return sqlite3_result_null(context);
    constexpr long long limit = 3'000'000'000'000LL;
    if (std::llabs(*hour) > limit || std::llabs(*minute) > limit || std::llabs(*second) > limit)
        return refuse(context, "TimeSerial", QStringLiteral("the time is beyond Jet's dates"));
    const auto value = dateAdd(Interval::Second, *hour * 3600 + *minute * 60 + *second, timeOfDay(QTime(0, 0)));
    if (!value)
        return refuse(context, "TimeSerial", QStringLiteral("the time is beyond Jet's dates"));
    resultText(context, isoText(value->date == dayZero ? timeOfDay(value->time) : JetDateTime{value->date, value->time, true}));
}

} // namespace

void registerDateConversions(sqlite3* db)
{
    defineScalar(db, "CDate", 1, cDate, Purity::Deterministic);
    defineScalar(db, "DateValue", 1, dateValue, Purity::Deterministic);
    defineScalar(db, "TimeValue", 1, timeValue, Purity::Deterministic);
    defineScalar(db, "TimeSerial", 3, timeSerial, Purity::Deterministic);
}

} // namespace pellmor::data::jet::detail
