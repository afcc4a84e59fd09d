#include "engines/postgres/PostgresCopy.h"

#include "engines/DbError.h"
#include "engines/postgres/PostgresErrors.h"
#include "engines/postgres/PostgresResult.h"

#include <libpq-fe.h>

#include <algorithm>
#include <optional>

namespace pellmor::data {
namespace {

// libpq sends what it is given in one message; pieces of this size keep its
// own buffer small while costing nothing in speed.
constexpr std::size_t kPieceBytes = 1 << 20;

} // namespace

void appendCopyText(std::string& data, std::string_view value)
{
    for (const char ch : value) {
        switch (ch) {
        case '\\': data += "\\\\"; break;
        case '\t': data += "\\t"; break;
        case '\n': data += "\\n"; break;
        case '\r': data += "\\r"; break;
        default: data += ch; break;
        }
    }
}

void appendCopyRow(std::string& data, const std::string_view* values, std::size_t count)
{
    for (std::size_t c = 0; c < count; ++c) {
        if (c)
            data += '\t';
        appendCopyText(data, values[c]);
    }
    data += '\n';
}

void copyIn(pg_conn* conn, const std::string& statement, const std::string& data)
{
    {
        const PostgresResult start(PQexec(conn, statement.c_str()));
        if (PQresultStatus(start.get()) != PGRES_COPY_IN)
            throw resultError(start.get(), conn, statement);
    }
    std::optional<DbError> sendFailure;
    for (std::size_t at = 0; at < data.size() && !sendFailure; at += kPieceBytes) {
        const std::size_t size = std::min(kPieceBytes, data.size() - at);
        if (PQputCopyData(conn, data.data() + at, static_cast<int>(size)) != 1)
            sendFailure = resultError(nullptr, conn, statement);
    }
    if (PQputCopyEnd(conn, sendFailure ? "the rows could not be sent" : nullptr) != 1 && !sendFailure)
        sendFailure = resultError(nullptr, conn, statement);
    // The server's verdict comes as the statement's result; every result is
    // read so that the connection is ready for the next statement.
    std::optional<DbError> verdict;
    while (PGresult* raw = PQgetResult(conn)) {
        const PostgresResult result(raw);
        if (PQresultStatus(raw) != PGRES_COMMAND_OK && !verdict)
            verdict = resultError(raw, conn, statement);
    }
    if (verdict)
        throw *verdict;
    if (sendFailure)
        throw *sendFailure;
}

} // namespace pellmor::data
