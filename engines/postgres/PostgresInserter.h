// Rows written into one PostgreSQL table: one row with an INSERT whose values
// are text parameters, many rows with one COPY. The server turns each value
// into the column's type and refuses what does not fit (a text longer than a
// varchar(n) column: SQLSTATE 22001).
//
// Inside a unit of writes the server gives up the whole unit at the first
// refused statement. Each write therefore stands in a savepoint of its own:
// a refused one is undone alone and the unit goes on, as on the embedded
// engine.
#pragma once

#include "engines/Engine.h"

#include <functional>
#include <string>
#include <vector>

struct pg_conn;

namespace pellmor::data {

class PostgresInserter final : public RowInserter {
public:
    PostgresInserter(pg_conn* conn, const std::string& table, const std::vector<std::string>& columns);

    void insert(const std::vector<std::string>& values) override;
    void insertRows(const std::vector<std::string_view>& values, int rows) override;

private:
    void inOwnSavepoint(const std::function<void()>& write);

    pg_conn* conn_;
    std::string insert_;
    std::string copy_;
    std::size_t columns_;
    std::string data_;
};

} // namespace pellmor::data
