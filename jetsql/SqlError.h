// The one error of the Jet SQL reader: where in the text it stopped and why.
// what() reads "line 2, column 7: unterminated string" so that a caller who
// only logs the exception still tells the author where to look.
#pragma once

#include <stdexcept>
#include <string>

namespace pellmor::jetsql {

class SqlSyntaxError : public std::runtime_error {
public:
    SqlSyntaxError(int line, int column, std::string message);

    int line() const { return line_; }
    int column() const { return column_; }
    const std::string& message() const { return message_; }

private:
    int line_;
    int column_;
    std::string message_;
};

} // namespace pellmor::jetsql
