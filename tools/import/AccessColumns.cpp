#include "tools/import/AccessColumns.h"

namespace pellmor::importing::access {

std::optional<ColumnPlan> planColumn(const StoredColumn& stored, bool jet3, std::string& warning)
{
    ColumnPlan plan;
    plan.valueType = stored.type;
    ImportColumn& out = plan.column;
    out.name = stored.name;
    out.notNull = stored.required;
    switch (stored.type) {
    case type::Boolean:
        out.type = ColumnType::Boolean;
        break;
    case type::Byte: case type::Integer: case type::Long: case type::LargeNumber:
    // An attachment or multi-value column: the key of its values in a hidden
    // table, as mdb-export shows it; the values themselves stay in Access.
    case type::Complex:
        out.type = ColumnType::Integer;
        out.length = stored.type == type::Byte ? 1 : stored.type == type::Integer ? 2
                     : stored.type == type::LargeNumber ? 8 : 4;
        break;
    case type::Currency:
        out.type = ColumnType::Decimal;
        out.precision = 19;
        out.scale = 4;
        break;
    case type::Decimal:
        out.type = ColumnType::Decimal;
        out.precision = stored.precision;
        out.scale = stored.scale;
        break;
    case type::Single: case type::Double:
        out.type = ColumnType::Real;
        break;
    case type::DateTime: case type::DateTimeExtended:
        // Always with the time: a "Short Date" format is only how Access shows
        // the column, and its values may still carry a time.
        out.type = ColumnType::DateTime;
        break;
    case type::Text:
        out.type = ColumnType::Text;
        out.length = jet3 ? stored.size : stored.size / 2; // Jet 4 and ACE count bytes of UTF-16
        break;
    case type::Memo:
        out.type = ColumnType::Text;
        break;
    case type::Guid:
        out.type = ColumnType::Text;
        out.length = 38;
        break;
    case type::Binary: case type::Ole:
        out.type = ColumnType::Binary;
        break;
    default:
        warning = "the column " + stored.name + " has a type this import cannot read (Access type code "
                  + std::to_string(stored.type) + ") and is left out";
        return std::nullopt;
    }
    return plan;
}

} // namespace pellmor::importing::access
