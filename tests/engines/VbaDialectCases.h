// The VBA functions over a table's columns, through the program's statement
// runner: the server picks each function by the column's type (text, integer,
// double precision, timestamp), so a NULL in every column and a value of each
// type must reach the same function as on SQLite. Names of days and months
// are left to VbaFunctionCases.h, where the locale is German on both engines.
#pragma once

#include "engines/DialectCases.h"

namespace pellmor::test {

// Row 1 a Sunday, row 2 all NULL, row 3 a Friday.
inline const QString vbaReadings = QStringLiteral(
    "CREATE TABLE vba(id INTEGER, name TEXT, code INTEGER, amount DOUBLE PRECISION, read_at TIMESTAMP);"
    "INSERT INTO vba VALUES (1, 'müller', 65, 2.5, '2024-03-17 06:30:00'), (2, NULL, NULL, NULL, NULL),"
    " (3, 'ANNE-marie', 255, -0.00005, '2024-03-15 18:05:09');");

inline const std::vector<DialectCase>& vbaDialectCases()
{
    // InStrRev compares binary, StrComp and Replace text (Option Compare
    // Database); Asc, Chr in Windows-1252; Partition pads to the width of
    // stop + 1 (Microsoft's reference); CCur rounds half to even.
    static const std::vector<DialectCase> cases = {
        {"VBA text functions over columns", vbaReadings,
         "SELECT id, StrConv(name, 3) AS p, InStrRev(name, 'e') AS r, StrComp(name, 'MÜLLER') AS c, "
         "Replace(name, 'M', '#') AS m, Asc(name) AS a FROM vba ORDER BY id ASC",
         QStringList{"id|p|r|c|m|a", "1|Müller|5|0|#üller|109", "2|<null>|<null>|<null>|<null>|<null>",
                     "3|Anne-marie|10|-1|ANNE-#arie|65"}},
        {"VBA number functions over columns", vbaReadings,
         "SELECT id, Hex(code) AS h, Chr(code) AS ch, CByte(code) AS b, Partition(code, 0, 299, 50) AS pa, "
         "CCur(amount) AS cu, Sgn(amount) AS s FROM vba ORDER BY id",
         QStringList{"id|h|ch|b|pa|cu|s", "1|41|A|65| 50: 99|2.5|1", "2|<null>|<null>|<null>|<null>|<null>|<null>",
                     "3|FF|ÿ|255|250:299|0|-1"}},
        {"VBA date functions over columns", vbaReadings,
         "SELECT id, Weekday(read_at, 2) AS w, Weekday(read_at, 0) AS w0, Hour(read_at) AS h, "
         "Minute(read_at) AS mi, Second(read_at) AS s FROM vba WHERE IsDate(read_at) ORDER BY id",
         QStringList{"id|w|w0|h|mi|s", "1|7|7|6|30|0", "3|5|5|18|5|9"}},
    };
    return cases;
}

} // namespace pellmor::test
