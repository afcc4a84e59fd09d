// How each column of an Access table is read: the type its values have in
// the row, the column the import declares for it, or why it is left out.
// Decided from what the file says of the column, before any row is read, in
// the reading process and again for each table read (AccessLibmdb.h).
//
// A calculated column (Access 2010 and later) keeps the result of its
// expression in each row; it is read with the type of that result (its
// "ResultType" property, a type code as above), whatever type its definition
// names: MonthlySalary of calcFieldTestV2010.accdb is defined as Double and
// holds currency.
//
// A column of a type this import does not know (a newer Access's, such as
// codes 70 and 71 of unsupportedFieldsTestV2007.accdb) is left out with a
// warning that names the table, the column and the type code; the rest of
// the table imports.
#pragma once

#include "tools/import/ImportSource.h"

#include <optional>
#include <string>

namespace pellmor::importing::access {

// Access's type codes, as they stand in a table's definition.
namespace type {
constexpr int Boolean = 0x01;
constexpr int Byte = 0x02;
constexpr int Integer = 0x03;
constexpr int Long = 0x04;
constexpr int Currency = 0x05;
constexpr int Single = 0x06;
constexpr int Double = 0x07;
constexpr int DateTime = 0x08;
constexpr int Binary = 0x09;
constexpr int Text = 0x0a;
constexpr int Ole = 0x0b;
constexpr int Memo = 0x0c;
constexpr int Guid = 0x0f;
constexpr int Decimal = 0x10;
constexpr int Complex = 0x12;     // an attachment, multi-value or version-history column
constexpr int LargeNumber = 0x13; // Access 2016's "Large Number"
constexpr int DateTimeExtended = 0x14; // Access 2019's "Date/Time Extended"
} // namespace type

// What the file says of a column.
struct StoredColumn {
    std::string name;
    int type = 0;
    int size = 0;      // bytes of a fixed-length value; a text's declared bytes
    int precision = 0; // decimal
    int scale = 0;     // decimal
    bool required = false;
    int resultType = 0; // a calculated column's type of results; 0 for a column of values
};

struct ColumnPlan {
    ImportColumn column;
    int valueType = 0; // the Access type of the values in the row
    bool calculated = false;
};

// The plan for a column, or nullopt with the warning set when it is left out.
std::optional<ColumnPlan> planColumn(const StoredColumn& stored, bool jet3, std::string& warning);

} // namespace pellmor::importing::access
