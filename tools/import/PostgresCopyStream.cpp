#include "tools/import/PostgresCopyStream.h"

#include "engines/DbError.h"
#include "engines/postgres/PostgresCopy.h"
#include "engines/postgres/PostgresErrors.h"
#include "engines/postgres/PostgresResult.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace pellmor::importing {
namespace {

// Large enough that the round trips cost nothing, small enough that a table
// of millions of rows never sits in memory.
constexpr std::size_t kPieceBytes = 1 << 20;

// bytea's hex input form; its leading backslash is doubled for COPY.
void appendHex(std::string& data, const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    data += "\\\\x";
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        data += kDigits[byte >> 4];
        data += kDigits[byte & 0x0F];
    }
}

// The row of a refused COPY, from the server's context line
// "COPY eimport, line 3, column adat: "31.02.2024"".
std::int64_t copyLineOf(const PGresult* result)
{
    const char* context = PQresultErrorField(result, PG_DIAG_CONTEXT);
    if (!context)
        return 0;
    const std::string text = context;
    const std::size_t at = text.find(", line ");
    return at == std::string::npos ? 0 : std::strtoll(text.c_str() + at + 7, nullptr, 10);
}

} // namespace

void appendCopyRow(std::string& data, const std::vector<ImportColumn>& columns, const Row& row)
{
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (c)
            data += '\t';
        const std::optional<std::string>& value = row[c];
        if (!value)
            data += "\\N";
        else if (columns[c].type == ColumnType::Binary)
            appendHex(data, *value);
        else
            data::appendCopyText(data, *value);
    }
    data += '\n';
}

PostgresCopyStream::PostgresCopyStream(pg_conn* conn, std::string statement)
    : conn_(conn), statement_(std::move(statement))
{
    const data::PostgresResult start(PQexec(conn_, statement_.c_str()));
    if (PQresultStatus(start.get()) != PGRES_COPY_IN) {
        finished_ = true;
        throw data::resultError(start.get(), conn_, statement_);
    }
    piece_.reserve(kPieceBytes + 64 * 1024);
}

PostgresCopyStream::~PostgresCopyStream()
{
    if (finished_)
        return;
    PQputCopyEnd(conn_, "the import stopped before the last row");
    while (PGresult* result = PQgetResult(conn_))
        PQclear(result);
}

void PostgresCopyStream::add(const std::vector<ImportColumn>& columns, const Row& row)
{
    appendCopyRow(piece_, columns, row);
    if (piece_.size() >= kPieceBytes)
        send();
}

void PostgresCopyStream::send()
{
    if (!piece_.empty() && PQputCopyData(conn_, piece_.data(), static_cast<int>(piece_.size())) != 1)
        throw data::resultError(nullptr, conn_, statement_);
    piece_.clear();
}

std::optional<CopyRefusal> PostgresCopyStream::finish()
{
    send();
    finished_ = true;
    if (PQputCopyEnd(conn_, nullptr) != 1)
        throw data::resultError(nullptr, conn_, statement_);
    // Every result is read, so that the connection is ready for the next statement.
    std::optional<CopyRefusal> refusal;
    while (PGresult* raw = PQgetResult(conn_)) {
        const data::PostgresResult result(raw);
        if (PQresultStatus(raw) != PGRES_COMMAND_OK && !refusal)
            refusal = CopyRefusal{data::resultError(raw, conn_, statement_).what(), copyLineOf(raw)};
    }
    return refusal;
}

} // namespace pellmor::importing
