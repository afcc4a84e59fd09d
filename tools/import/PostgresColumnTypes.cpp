#include "tools/import/PostgresColumnTypes.h"

#include "engines/postgres/PostgresEngine.h"

#include <algorithm>

namespace pellmor::importing {
namespace {

// The server's limit on a numeric's digits and on a varchar's length.
constexpr int kNumericMaxPrecision = 1000;
constexpr int kVarcharMaxLength = 10485760;

} // namespace

std::string postgresColumnType(const ImportColumn& column)
{
    switch (column.type) {
    case ColumnType::Text:
        return column.length > 0 && column.length <= kVarcharMaxLength
                   ? "varchar(" + std::to_string(column.length) + ")"
                   : "text";
    case ColumnType::Integer:
        // Access's byte (0 to 255) does not fit a one-byte type of the server.
        return column.length == 1 || column.length == 2 ? "smallint" : column.length == 4 ? "integer" : "bigint";
    case ColumnType::Real:
        return "double precision";
    case ColumnType::Decimal: {
        // A CSV column with "12," has no digit after the point: scale 0.
        const int precision = std::max(column.precision, column.scale);
        if (precision <= 0 || precision > kNumericMaxPrecision || column.scale < 0)
            return "numeric";
        return "numeric(" + std::to_string(precision) + "," + std::to_string(column.scale) + ")";
    }
    case ColumnType::Date:
    case ColumnType::DateTime:
        // Jet has one type for days and times, and the program's SQL writes
        // its date literals as timestamps: a day is a timestamp at midnight,
        // which the program shows as the day alone.
        return "timestamp";
    case ColumnType::Boolean:
        return "boolean";
    case ColumnType::Binary:
        return "bytea";
    }
    return "text";
}

std::string postgresColumnDefinitions(const std::vector<ImportColumn>& columns)
{
    std::string definitions;
    for (const ImportColumn& column : columns)
        definitions += (definitions.empty() ? "" : ", ") + data::postgresIdentifier(column.name) + " "
                       + postgresColumnType(column) + (column.notNull ? " NOT NULL" : "");
    return definitions;
}

} // namespace pellmor::importing
