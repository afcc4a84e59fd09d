// Formatting of the reader's error.
#include "jetsql/SqlError.h"

namespace pellmor::jetsql {

SqlSyntaxError::SqlSyntaxError(int line, int column, std::string message)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message)
    , line_(line)
    , column_(column)
    , message_(std::move(message))
{
}

} // namespace pellmor::jetsql
