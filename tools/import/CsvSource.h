// A CSV file as one table for pellmor-import: `pellmor-import csv FILE.csv --table NAME`.
//
// The first line names the columns. The file is read twice and never held in
// memory: openCsv reads it through once to check every line and learn the
// type of every column from all of its values (CsvTypes.h), readRows reads it
// again and hands the rows over. Both passes fail alike on the same faults,
// always as an ImportError naming the file, the table and the row (data rows
// counted from 1, the header being row 0).
//
// Values: an empty field is NULL in every column, since a CSV file writes an
// empty text and a missing value alike; only a field written as "" in a Text
// column is an empty text. In
//   ID;NAME;BIRTH
//   1;;
//   2;"";15.03.1970
// NAME is NULL in row 1 and empty in row 2, BIRTH NULL in row 1.
// Lines holding nothing at all are skipped, and a header that ends with a
// separator (the program's own download: "ANLAGE;...;TEXT40_ISTABLART;")
// expects that of every row, without counting it as a column.
#pragma once

#include "tools/import/CsvDialect.h"
#include "tools/import/CsvTypes.h"
#include "tools/import/ImportSource.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pellmor::importing {

struct CsvOptions {
    // The table's name; the file's name without its extension when empty.
    std::string table;
    // ';', ',' or '\t'; when not given, the one that splits the header and the
    // first lines alike (CsvDialect.h).
    std::optional<char> separator;
    // When not given: UTF-8 when the whole file is, else Windows-1252. Given
    // as UTF-8, a byte that is not UTF-8 is an error rather than a reason to
    // read the file otherwise. A UTF-8 byte-order mark is skipped either way.
    std::optional<CsvEncoding> encoding;
    // Types given to columns by name (compared as SQLite compares names): a
    // value that does not fit its column's type fails the file, naming its row.
    std::vector<std::pair<std::string, CsvGivenType>> columnTypes;
    // Called after every block of the first pass with the bytes read so far
    // and the file's size.
    std::function<void(std::uint64_t bytesRead, std::uint64_t fileBytes)> progress;
};

// Reads the file through once; throws ImportError when it cannot be read or
// is not a table (empty, a bad header, a ragged row, an open quotation mark,
// a value that does not fit the type given to its column, a type given to a
// column the header does not name). notes() says which columns stay text
// though most of their values are numbers or dates.
std::unique_ptr<TableSource> openCsv(const std::filesystem::path& file, const CsvOptions& options);

} // namespace pellmor::importing
