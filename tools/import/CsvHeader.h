// The first line of a CSV file, which names the columns. The names become the
// columns of a table, so each must be there and differ from the others the way
// SQLite compares names: "Name" and "NAME" are the same column.
#pragma once

#include "tools/import/CsvDialect.h"
#include "tools/import/CsvParser.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::importing {

// A header no table can be made of; what() is the reason.
class CsvHeaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CsvHeader {
    // The names as bytes of the file, without blanks around them (" ANLAGE " is ANLAGE).
    std::vector<std::string> names;
    // The line ends with a separator, as every line of the program's own
    // download does ("ANLAGE;ABLBELNR;"): the empty field after it is no column,
    // and the same empty field of each row is no value.
    bool trailingSeparator = false;
};

// Whether a name of the header (bytes of the file) is the name given on the
// command line (UTF-8), the way SQLite compares names.
bool sameCsvName(std::string_view headerName, std::string_view given);

// The header from the parser's current record. `encoding` (when known) only
// serves to show a name in a message.
CsvHeader readCsvHeader(const CsvParser& record, std::optional<CsvEncoding> encoding);

} // namespace pellmor::importing
