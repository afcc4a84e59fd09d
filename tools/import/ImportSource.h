// What an import reads: tables of columns and rows, from an Access file or a
// CSV export, handed to the writer one row at a time so that a file of any
// size is imported in bounded memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellmor::importing {

enum class ColumnType {
    Text,     // UTF-8 text, leading zeros and all
    Integer,  // whole numbers that fit 64 bits
    Real,     // floating point numbers
    Decimal,  // exact decimals (currency, numeric): never through a double
    Date,     // a day: "YYYY-MM-DD"
    DateTime, // a day and a time: "YYYY-MM-DD HH:MM:SS"
    Boolean,  // "0" or "1"
    Binary,   // bytes as they are (OLE objects, binary columns)
};

struct ImportColumn {
    std::string name;
    ColumnType type = ColumnType::Text;
    int length = 0;    // Text: the declared length, 0 for none (memo); Integer: the bytes the
                       // source keeps its numbers in (1, 2, 4, 8), 0 when it does not say
    int precision = 0; // Decimal: digits in all
    int scale = 0;     // Decimal: digits after the point
    bool notNull = false;
};

// The values of one row in column order; nullopt is NULL. A value is text in
// the form its column's type names above (an Integer "-42", a Real the
// shortest text that reads back as the same double, a Decimal "1234.5000").
using Row = std::vector<std::optional<std::string>>;

// A failure that names the file, the table and, where known, the row
// (counted from 1, data rows only); what() is the one line the tool prints.
class ImportError : public std::runtime_error {
public:
    ImportError(std::string file, std::string table, std::int64_t row, std::string reason)
        : std::runtime_error(describe(file, table, row, reason)), file_(std::move(file)), table_(std::move(table)),
          row_(row), reason_(std::move(reason))
    {
    }
    const std::string& file() const { return file_; }
    const std::string& table() const { return table_; }
    std::int64_t row() const { return row_; }
    const std::string& reason() const { return reason_; }

private:
    static std::string describe(const std::string& file, const std::string& table, std::int64_t row,
                                const std::string& reason)
    {
        std::string text = file;
        if (!table.empty())
            text += ", table " + table;
        if (row > 0)
            text += ", row " + std::to_string(row);
        return text + ": " + reason;
    }
    std::string file_;
    std::string table_;
    std::int64_t row_;
    std::string reason_;
};

class TableSource {
public:
    virtual ~TableSource() = default;
    // The name the table gets in the program's database.
    virtual const std::string& tableName() const = 0;
    virtual const std::vector<ImportColumn>& columns() const = 0;
    // How many rows readRows will hand over, when known beforehand (progress).
    virtual std::optional<std::int64_t> expectedRows() const = 0;
    // What the reader made of the data that the user should hear of, one line
    // each: a column left as text though most of its values are numbers.
    virtual std::vector<std::string> notes() const { return {}; }
    // Hands every row to the sink, in order, and returns how many there were.
    // Throws ImportError naming the row where the source fails.
    virtual std::int64_t readRows(const std::function<void(const Row&)>& sink) = 0;
};

} // namespace pellmor::importing
