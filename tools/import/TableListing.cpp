// Names the types in the words --column takes, so that what --dry-run shows
// can be given back as it is.
#include "tools/import/TableListing.h"

#include "config/Utf8.h"
#include "tools/import/ProgressDisplay.h"

#include <algorithm>

namespace pellmor::importing {

std::string columnTypeText(const ImportColumn& column)
{
    // Every enumerator returns inside the switch; the final "text" is reached only by a value
    // outside them.
    switch (column.type) {
    case ColumnType::Text:
        // A length of zero or less means none is known, giving plain "text".
        return column.length > 0 ? "text(" + std::to_string(column.length) + ")" : "text";
    case ColumnType::Integer:
        return "integer";
    case ColumnType::Real:
        return "real";
    case ColumnType::Decimal:
        // A calculated decimal keeps each value's own scale: it has none to name.
        return column.precision > 0
                   ? "decimal(" + std::to_string(column.precision) + "," + std::to_string(column.scale) + ")"
                   : "decimal";
    case ColumnType::Date:
        return "date";
    case ColumnType::DateTime:
        return "datetime";
    case ColumnType::Boolean:
        return "boolean";
    case ColumnType::Binary:
        return "binary";
    }
    return "text";
}

std::string tableListing(const TableSource& source)
{
    std::string text = "table " + source.tableName();
    // The count appears only when the source knows it: "1 row", or "1,234 rows" through
    // groupedNumber.
    if (const std::optional<std::int64_t> rows = source.expectedRows())
        text += ", " + groupedNumber(*rows) + (*rows == 1 ? " row" : " rows");
    text += ":\n";
    std::size_t width = 0;
    // Names are measured in characters, not bytes, so a name with non-ASCII letters still lines up
    // its type.
    for (const ImportColumn& column : source.columns())
        width = std::max(width, config::utf8::characterCount(column.name));
    for (const ImportColumn& column : source.columns()) {
        // The longest name gets two spaces before its type; with width 9 (V_ZWSTAND), ANLAGE gets
        // 9 + 2 − 6 = 5.
        const std::size_t padding = width + 2 - config::utf8::characterCount(column.name);
        text += "  " + column.name + std::string(padding, ' ') + columnTypeText(column);
        if (column.notNull)
            text += " not null";
        text += "\n";
    }
    // The reader's notes follow all columns, indented like them.
    for (const std::string& note : source.notes())
        text += "  note: " + note + "\n";
    return text;
}

} // namespace pellmor::importing
