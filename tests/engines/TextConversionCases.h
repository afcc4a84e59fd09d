// Where Jet converts between text and numbers by itself: & and CStr write a
// number, a date or a truth value as Jet's text, Str as Microsoft's Str
// reference shows, and + joins two texts but adds a number to a text (Access
// reference, "+ Operator": both strings concatenate, a number and a string
// add, Null gives Null). Each case runs as the dialect cases do: exact on
// SQLite (test_sql_translate), the same on both engines
// (test_dialect_on_engines).
#pragma once

#include "engines/DialectCases.h"

#include <vector>

namespace pellmor::test {

// Readings as reals (100 stored as a real), the year and month as numbers,
// the year once more as text, a code that reads as a number and one that
// does not, and the reading date.
inline const QString meterReadings = QStringLiteral(
    "CREATE TABLE meter(id INTEGER, kwh DOUBLE PRECISION, Anno INTEGER, Mese INTEGER, AnnoText VARCHAR(4),"
    " code VARCHAR(10), ADAT TIMESTAMP);"
    "INSERT INTO meter VALUES (1, 100, 2024, 3, '2024', '2', '2024-03-15'),"
    " (2, 0.5, 2023, 11, '2023', 'x', '2023-11-02 06:30:00');");

inline const std::vector<DialectCase>& textConversionCases()
{
    static const std::vector<DialectCase> cases = {
        // CStr of a Double: a whole value without a fraction.
        {"& writes a whole real as Jet does: 100 kWh, not 100.0 kWh", meterReadings,
         "SELECT [kwh] & \" kWh\" AS t, Anno & \"-\" & Mese AS p FROM meter ORDER BY id",
         QStringList{"t|p", "100 kWh|2024-3", "0.5 kWh|2023-11"}},
        // A Double has 15 significant digits; from 1E+15 up and below 1E-04 Jet
        // writes an exponent of at least two digits.
        {"reals in 15 significant digits, 1E+16 and 1E-05 as Jet writes a Double", meterReadings,
         "SELECT CStr(kwh / 3) AS a, kwh * 100000000000000 & '' AS b, CStr(kwh / 10000000) AS c,"
         " CStr(kwh / 1000 + 0.2) AS d, (0.1 + 0.2) & '' AS e FROM meter WHERE id = 1",
         QStringList{"a|b|c|d|e", "33.3333333333333|1E+16|1E-05|0.3|0.3"}},
        // Microsoft's Str examples: Str(459) " 459", Str(-459.65) "-459.65".
        {"Str keeps a blank for the sign and writes '.'", "", "SELECT Str(459) AS a, Str(-459.65) AS b, Str(459.001) AS c",
         QStringList{"a|b|c", " 459|-459.65| 459.001"}},
        // CStr of a date: the short date, the time only when there is one.
        {"dates in the program's short date format", "",
         "SELECT #3/15/2024# & '' AS a, CStr(DateSerial(2023, 11, 2)) AS b, #3/15/2024 14:05# & '' AS c",
         QStringList{"a|b|c", "15.03.2024|02.11.2023|15.03.2024 14:05:00"}},
        // Jet SQL's True is the number -1, and a comparison gives -1 or 0.
        {"truth values as Jet's numbers: True is -1", "", "SELECT (1 < 2) & '' AS a, True & '' AS b, CStr(False) AS c",
         QStringList{"a|b|c", "-1|-1|0"}},
        // "+ Operator": both expressions strings: concatenate.
        {"+ joins two texts: the year as text and Format's month", meterReadings,
         "SELECT 'a' + 'b' AS j, AnnoText + Format(Mese, '00') AS k FROM meter ORDER BY id",
         QStringList{"j|k", "ab|202403", "ab|202311"}},
        // "+ Operator": one numeric and the other a string: add.
        {"+ adds a number and a text that reads as one: [Anno] + Format([Mese],'00')", meterReadings,
         "SELECT Anno + Format(Mese, '00') AS s, 1 + '2' AS t, kwh + code AS u FROM meter WHERE id = 1",
         QStringList{"s|t|u", "2027|3|102"}},
        // "+ Operator": either expression Null gives Null; & takes Null as "".
        {"+ with Null gives Null, & keeps the other side", meterReadings,
         "SELECT 'a' + Null AS p, 'a' & Null AS q, code + Null AS r FROM meter WHERE id = 1",
         QStringList{"p|q|r", "<null>|a|<null>"}},
        {"numbers alone add as numbers", meterReadings, "SELECT Anno + Mese AS s, kwh + 1 AS t FROM meter WHERE id = 1",
         QStringList{"s|t", "2027|101.0"}},
    };
    return cases;
}

// Jet's "Type mismatch": a number beside a text that reads as none fails the
// statement on both engines; expected holds the words of the failure.
inline const std::vector<DialectCase>& textConversionFailures()
{
    static const std::vector<DialectCase> cases = {
        {"+ of a number and a text that is no number", meterReadings, "SELECT Anno + code AS s FROM meter ORDER BY id",
         QStringList{"Type mismatch: 'x' is not a number"}},
        {"Str of a text that is no number", "", "SELECT Str('abc') AS s", QStringList{"Type mismatch: 'abc' is not a number"}},
    };
    return cases;
}

} // namespace pellmor::test
