/*
 * Implements Jet's date arithmetic on QDate and QTime. ISO text and Jet date serials are parsed
 * into JetDateTime. Work in hours, minutes and seconds goes through a whole-second count, Julian
 * day times 86400 plus seconds of the day, which floorDiv splits back so that negative counts
 * still give a time from 00:00:00 to 23:59:59. Day and month arithmetic use Qt's calendar
 * directly, and results that can leave Jet's years 100 to 9999 are checked with inJetRange and
 * come back as nothing. Weekdays and week numbers go through daysIntoWeek, which takes a Jet
 * first-day number, 0 standing for the locale's.
 */
#include "engines/sqlite/jet/JetDate.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace pellmor::data::jet::detail {
namespace {

constexpr long long secondsPerDay = 86400;

// An invalid QDate counts as outside the range too.
bool inJetRange(const QDate& date) { return date.isValid() && date.year() >= 100 && date.year() <= 9999; }

// Division rounding towards minus infinity where C++ truncates towards zero: floorDiv(-1, 86400)
// is -1, not 0.
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

long long serialSeconds(const JetDateTime& value)
{
    // Milliseconds are dropped, so everything built on this count works in whole seconds.
    return value.date.toJulianDay() * secondsPerDay + value.time.msecsSinceStartOfDay() / 1000;
}

std::optional<JetDateTime> fromSerialSeconds(long long seconds, bool hasTime)
{
    JetDateTime result;
    // Flooring puts -1 seconds on the Julian day before day 0, at 23:59:59, rather than on day 0.
    result.date = QDate::fromJulianDay(floorDiv(seconds, secondsPerDay));
    // Because the day was floored, the remainder is 0 to 86399; times 1000 it stays below
    // 86,400,000 and fits an int.
    result.time = QTime::fromMSecsSinceStartOfDay(static_cast<int>((seconds - floorDiv(seconds, secondsPerDay) * secondsPerDay) * 1000));
    result.hasTime = hasTime;
    if (!inJetRange(result.date))
        return std::nullopt;
    return result;
}

// Days from the first day of the week to the date: 0 on that first day.
int daysIntoWeek(const QDate& date, FirstDay firstDay)
{
    // Converts Qt's Monday-1 numbering to Jet's Sunday-1 one: Qt's Sunday 7 becomes 1 and Monday 1
    // becomes 2.
    if (firstDay == 0)
        firstDay = QLocale().firstDayOfWeek() % 7 + 1; // Qt: Monday 1 … Sunday 7
    const int sundayBased = date.dayOfWeek() % 7;  // Sunday 0 … Saturday 6
    // Adding 7 keeps the operand of % non-negative: a Wednesday (3) with Monday first (2) gives (3
    // - 1 + 7) % 7 = 2.
    return (sundayBased - (firstDay - 1) + 7) % 7;
}

} // namespace

// Jet's date functions count whole seconds: the fraction an imported time
// may carry (Date/Time Extended, milliseconds) is read and left out.
std::optional<JetDateTime> parseIsoDate(const QString& text)
{
    // A missing seconds group reads as 0, because toInt on the empty capture gives 0.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?\s*$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    JetDateTime value;
    value.date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!value.date.isValid())
        return std::nullopt;
    // Group 4 exists only when a time followed the date; otherwise the time stays 00:00 and
    // hasTime false.
    if (match.hasCaptured(4)) {
        value.time = QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
        value.hasTime = true;
        if (!value.time.isValid())
            return std::nullopt;
    }
    return value;
}

std::optional<JetDateTime> fromSerial(double serial)
{
    // The bound, about 8,200 years of days, keeps serial times 86400 far inside long long; NaN and
    // infinities are refused too.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6)
        return std::nullopt;
    constexpr long long dayZero = 2415019; // 1899-12-30 as a Julian day
    // 45366.25 gives 45366 days and 21600 seconds past dayZero, which is Julian day 2460385 at
    // 06:00.
    const auto seconds = static_cast<long long>(std::llround(serial * secondsPerDay)) + dayZero * secondsPerDay;
    // Any fraction marks a time, even one that rounds to midnight.
    return fromSerialSeconds(seconds, serial != std::floor(serial));
}

QString isoText(const JetDateTime& value)
{
    QString text = QString::asprintf("%04d-%02d-%02d", value.date.year(), value.date.month(), value.date.day());
    if (value.hasTime)
        text += value.time.toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

std::optional<Interval> parseInterval(const QString& text)
{
    // Matching is whole-string after trimming and lower-casing, so "ww" never matches "w".
    const QString key = text.trimmed().toLower();
    static const std::pair<const char*, Interval> table[] = {
        {"yyyy", Interval::Year}, {"q", Interval::Quarter}, {"m", Interval::Month},  {"y", Interval::DayOfYear},
        {"d", Interval::Day},     {"w", Interval::Weekday}, {"ww", Interval::Week},  {"h", Interval::Hour},
        {"n", Interval::Minute},  {"s", Interval::Second},
    };
    for (const auto& [name, interval] : table)
        if (key == QLatin1String(name))
            return interval;
    return std::nullopt;
}

long long datePart(Interval interval, const JetDateTime& value, FirstDay firstDay)
{
    const QDate& d = value.date;
    switch (interval) {
    case Interval::Year: return d.year();
    case Interval::Quarter: return (d.month() - 1) / 3 + 1;
    case Interval::Month: return d.month();
    case Interval::DayOfYear: return d.dayOfYear();
    case Interval::Day: return d.day();
    case Interval::Weekday: return daysIntoWeek(d, firstDay) + 1;
    // Offsets the day of year by how far 1 January sits into its week. With 2024-01-01 a Monday
    // and Sunday first, 6 January gives (5 + 1) / 7 + 1 = 1 and 7 January gives 2.
    case Interval::Week: return (d.dayOfYear() - 1 + daysIntoWeek(QDate(d.year(), 1, 1), firstDay)) / 7 + 1;
    case Interval::Hour: return value.time.hour();
    case Interval::Minute: return value.time.minute();
    case Interval::Second: return value.time.second();
    }
    return 0;
}

std::optional<JetDateTime> dateAdd(Interval interval, long long count, const JetDateTime& value)
{
    // The bound keeps count * 7 and count * 3600 within long long.
    if (std::llabs(count) > 10'000'000'000LL)
        return std::nullopt;
    JetDateTime result = value;
    switch (interval) {
    case Interval::Year:
    case Interval::Quarter:
    case Interval::Month: {
        const long long months = interval == Interval::Year ? count * 12 : interval == Interval::Quarter ? count * 3 : count;
        // 120,000 months is 10,000 years, and the bound also keeps the cast to int exact.
        if (std::llabs(months) > 12 * 10000)
            return std::nullopt;
        result.date = value.date.addMonths(static_cast<int>(months));
        break;
    }
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday:
        // DayOfYear and Weekday add days one for one, like Day.
        result.date = value.date.addDays(count);
        break;
    case Interval::Week:
        result.date = value.date.addDays(count * 7);
        break;
    case Interval::Hour:
    case Interval::Minute:
    case Interval::Second: {
        const long long unit = interval == Interval::Hour ? 3600 : interval == Interval::Minute ? 60 : 1;
        // Time units go through the whole-second count, so they carry into the date, and the
        // result always has a time.
        return fromSerialSeconds(serialSeconds(value) + count * unit, true);
    }
    }
    // Date units leave the value's time and hasTime unchanged.
    if (!inJetRange(result.date))
        return std::nullopt;
    return result;
}

long long dateDiff(Interval interval, const JetDateTime& from, const JetDateTime& to, FirstDay firstDay)
{
    const QDate& a = from.date;
    const QDate& b = to.date;
    switch (interval) {
    // Only year numbers are compared: 2024-01-01 to 2024-12-31 is 0.
    case Interval::Year: return b.year() - a.year();
    // Numbering quarters from year 0 makes a year change count: 2023-11 to 2024-01 is (8096 + 0) -
    // (8092 + 3) = 1.
    case Interval::Quarter: return (b.year() * 4LL + (b.month() - 1) / 3) - (a.year() * 4LL + (a.month() - 1) / 3);
    case Interval::Month: return (b.year() * 12LL + b.month()) - (a.year() * 12LL + a.month());
    case Interval::DayOfYear:
    // The time of day is ignored.
    case Interval::Day: return a.daysTo(b);
    case Interval::Weekday: return a.daysTo(b) / 7; // whole weeks, towards zero
    case Interval::Week:
        // Both dates move back to the first day of their own weeks, so the two are whole weeks
        // apart and the division is exact.
        return (b.addDays(-daysIntoWeek(b, firstDay)).toJulianDay() - a.addDays(-daysIntoWeek(a, firstDay)).toJulianDay()) / 7;
    // Flooring each count before subtracting counts hour boundaries crossed: 00:59:59 to 01:00:00
    // is 1.
    case Interval::Hour: return floorDiv(serialSeconds(to), 3600) - floorDiv(serialSeconds(from), 3600);
    case Interval::Minute: return floorDiv(serialSeconds(to), 60) - floorDiv(serialSeconds(from), 60);
    case Interval::Second: return serialSeconds(to) - serialSeconds(from);
    }
    return 0;
}

std::optional<QDate> dateSerial(long long year, long long month, long long day)
{
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    // The bounds keep year * 12 + month and the int casts in range.
    if (std::llabs(year) > 100000 || std::llabs(month) > 1'000'000 || std::llabs(day) > 10'000'000)
        return std::nullopt;
    const long long months = year * 12 + (month - 1);
    // floorDiv carries months outside 1 to 12 into the year: (2024, 13) is month count 24300,
    // giving year 2025 and month 1; (2024, 0) gives 2023-12.
    const QDate first(static_cast<int>(floorDiv(months, 12)), static_cast<int>(months - floorDiv(months, 12) * 12) + 1, 1);
    // Qt has no year 0, so a carry landing there, as (-1, 13, 1) does, gives no date.
    if (!first.isValid())
        return std::nullopt;
    // Days beyond the month run on: day 32 of January is 1 February.
    const QDate date = first.addDays(day - 1);
    if (!inJetRange(date))
        return std::nullopt;
    return date;
}

} // namespace pellmor::data::jet::detail
