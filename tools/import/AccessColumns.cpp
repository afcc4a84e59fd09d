#include "tools/import/AccessColumns.h"

namespace pellmor::importing::access {

std::optional<ColumnPlan> planColumn(const StoredColumn& stored, bool jet3, std::string& warning)
{
    ColumnPlan plan;
    plan.calculated = stored.resultType != 0;
    plan.valueType = plan.calculated ? stored.resultType : stored.type;
    ImportColumn& out = plan.column;
    out.name = stored.name;
    out.notNull = stored.required;
    switch (plan.valueType) {
    case type::Boolean:
        out.type = ColumnType::Boolean;
        break;
    case type::Byte: case type::Integer: case type::Long: case type::LargeNumber:
    // An attachment or multi-value column: the key of its values in a hidden
    // table, as mdb-export shows it; the values themselves stay in Access.
    case type::Complex:
        out.type = ColumnType::Integer;
        out.length = plan.valueType == type::Byte ? 1 : plan.valueType == type::Integer ? 2
                     : plan.valueType == type::LargeNumber ? 8 : 4;
        break;
    case type::Currency:
        out.type = ColumnType::Decimal;
        out.precision = 19;
        out.scale = 4;
        break;
    case type::Decimal:
        // A calculated decimal has the scale its computation gave each value
        // (19230.7692307692 beside 50.325000): no scale of the column's own.
        out.type = ColumnType::Decimal;
        out.precision = plan.calculated ? 0 : stored.precision;
        out.scale = plan.calculated ? 0 : stored.scale;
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
        // Jet 4 and ACE count bytes of UTF-16; a calculated text has no
        // length of its own (its definition counts the bytes around it too).
        out.length = plan.calculated ? 0 : jet3 ? stored.size : stored.size / 2;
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
        warning = "the column " + stored.name + (plan.calculated ? " is calculated with results of a type" : " has a type")
                  + " this import cannot read (Access type code " + std::to_string(plan.valueType)
                  + ") and is left out";
        return std::nullopt;
    }
    return plan;
}

} // namespace pellmor::importing::access
