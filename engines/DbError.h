// The one error type of the database layer. It carries the kind the start-up
// sorts open failures by, the engine's own code and message, and the SQL text
// that failed, so a caller can report the cause rather than a bare "failed".
#pragma once

#include <stdexcept>
#include <string>

namespace pellmor::data {

enum class ErrorKind {
    Database,    // the engine itself: not a database, corrupt file, bad SQL
    InputOutput, // the file cannot be reached, read or written
    Other,       // anything else: unknown provider, wrong use of a dataset
};

class DbError : public std::runtime_error {
public:
    DbError(ErrorKind kind, int engineCode, const std::string& message, std::string sql = {})
        : std::runtime_error(message), kind_(kind), engineCode_(engineCode), sql_(std::move(sql))
    {
    }

    ErrorKind kind() const noexcept { return kind_; }
    int engineCode() const noexcept { return engineCode_; }
    const std::string& sql() const noexcept { return sql_; }

private:
    ErrorKind kind_;
    int engineCode_;
    std::string sql_;
};

// The open of a statement that returns no row set (DROP, CREATE, INSERT):
// the statement has been carried out, but the dataset has nothing to show.
class NoRowSetError : public DbError {
public:
    explicit NoRowSetError(std::string sql)
        : DbError(ErrorKind::Other, 0, "The statement was carried out but returned no rows.",
                  std::move(sql))
    {
    }
};

} // namespace pellmor::data
