#include "engines/postgres/PostgresInserter.h"

#include "engines/DbError.h"
#include "engines/IgnoredErrors.h"
#include "engines/postgres/PostgresCopy.h"
#include "engines/postgres/PostgresEngine.h"
#include "engines/postgres/PostgresErrors.h"
#include "engines/postgres/PostgresResult.h"

#include <libpq-fe.h>

namespace pellmor::data {

PostgresInserter::PostgresInserter(pg_conn* conn, const std::string& table, const std::vector<std::string>& columns)
    : conn_(conn), columns_(columns.size())
{
    std::string names;
    std::string parameters;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + postgresIdentifier(columns[i]);
        parameters += (i ? ", $" : "$") + std::to_string(i + 1);
    }
    // Parameters without a declared type take the type of their column.
    insert_ = "INSERT INTO " + postgresIdentifier(table) + " (" + names + ") VALUES (" + parameters + ")";
    copy_ = "COPY " + postgresIdentifier(table) + " (" + names + ") FROM STDIN";
}

void PostgresInserter::inOwnSavepoint(const std::function<void()>& write)
{
    if (PQtransactionStatus(conn_) != PQTRANS_INTRANS) {
        write();
        return;
    }
    execPostgres(conn_, "SAVEPOINT pellmor_rows");
    try {
        write();
    } catch (const DbError&) {
        // The refused write is taken back alone; when even that fails the
        // connection is gone, and the write's own error says more.
        ignoringErrors("undo the refused rows", [&] { execPostgres(conn_, "ROLLBACK TO SAVEPOINT pellmor_rows"); });
        throw;
    }
    execPostgres(conn_, "RELEASE SAVEPOINT pellmor_rows");
}

void PostgresInserter::insert(const std::vector<std::string>& values)
{
    if (values.size() != columns_)
        throw DbError(ErrorKind::Other, 0, "The row does not fit the columns of the insert.", insert_);
    std::vector<const char*> texts;
    for (const std::string& value : values)
        texts.push_back(value.c_str());
    try {
        inOwnSavepoint([&] { execPostgres(conn_, insert_, static_cast<int>(texts.size()), texts.data()); });
    } catch (const DbError& error) {
        // The server does not say which value was too long; the row's writer
        // reports it, so the message names it.
        if (error.engineCode() != sqlStateCode("22001"))
            throw;
        std::string row;
        for (std::size_t c = 0; c < values.size(); ++c)
            row += (c ? "\", \"" : "\"") + values[c] + (c + 1 == values.size() ? "\"" : "");
        throw DbError(error.kind(), error.engineCode(),
                      (values.size() == 1 ? "The value " : "A value of ") + row + " is too long for its column: "
                          + error.what(),
                      insert_);
    }
}

void PostgresInserter::insertRows(const std::vector<std::string_view>& values, int rows)
{
    if (rows <= 0 || values.size() != columns_ * static_cast<std::size_t>(rows))
        throw DbError(ErrorKind::Other, 0, "The rows do not fit the columns of the insert.", copy_);
    data_.clear();
    for (int r = 0; r < rows; ++r)
        appendCopyRow(data_, values.data() + static_cast<std::size_t>(r) * columns_, columns_);
    // One statement: the server writes all of its rows or none.
    inOwnSavepoint([&] { copyIn(conn_, copy_, data_); });
}

} // namespace pellmor::data
