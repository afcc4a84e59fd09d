// Jet's date arithmetic over the dates the program stores: ISO text
// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", without a time zone (a day always has
// 24 hours here, as in Jet).
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace pellmor::data::jet::detail {

struct JetDateTime {
    QDate date;
    QTime time{0, 0};
    bool hasTime = false; // written back with its time only when it had one
};

// "2024-03-15", "2024-03-15 06:30:00", "2024-03-15T06:30" (seconds optional);
// nothing for anything else, or a day that does not exist ("2023-02-29").
std::optional<JetDateTime> parseIsoDate(const QString& text);
// A date serial as Jet keeps dates: days since 1899-12-30, the fraction the
// time of day (45366.25 is 2024-03-15 06:00:00).
std::optional<JetDateTime> fromSerial(double serial);
QString isoText(const JetDateTime& value);

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (case does not matter).
std::optional<Interval> parseInterval(const QString& text);

// The first day of the week as Jet numbers it: 1 Sunday (Jet's default) … 7
// Saturday; 0 takes the user's locale.
using FirstDay = int;
constexpr FirstDay sunday = 1;

// DatePart("ww", …) counts the week holding 1 January as week 1.
long long datePart(Interval interval, const JetDateTime& value, FirstDay firstDay = sunday);

// Adding months keeps the day where the month has it and takes the month's
// last day otherwise: 2024-01-31 plus one month is 2024-02-29. Nothing when the
// result leaves Jet's range of years 100 to 9999.
std::optional<JetDateTime> dateAdd(Interval interval, long long count, const JetDateTime& value);

// The number of interval boundaries crossed from `from` to `to`, as Jet counts
// them: 2023-12-31 to 2024-01-01 is 1 year; 23:59 to 00:01 of the next day is
// 1 day. "w" counts whole weeks, "ww" the first days of weeks passed.
long long dateDiff(Interval interval, const JetDateTime& from, const JetDateTime& to, FirstDay firstDay = sunday);

// DateSerial(2024, 13, 1) is 2025-01-01, DateSerial(2024, 3, 0) is
// 2024-02-29; years 0 to 29 mean 2000 to 2029, 30 to 99 mean 1930 to 1999.
std::optional<QDate> dateSerial(long long year, long long month, long long day);

} // namespace pellmor::data::jet::detail
