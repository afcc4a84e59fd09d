/*
 * Writes imported tables into a PostgreSQL schema. The constructor connects, sets the session's
 * message level and lock timeout, and takes the role's current schema after checking its CREATE
 * right. Unlike ImportDatabase, write gives each table a transaction of its own: writeTable
 * refuses a name held by a non-table, drops and re-creates the table, and streams the rows through
 * COPY. It may then add a primary key and CLUSTER the table, and may add an index. A failure rolls
 * back that table alone, and libpq's messages become one-line ImportErrors.
 */
#include "tools/import/ImportPostgres.h"

#include "engines/DbError.h"
#include "engines/IgnoredErrors.h"
#include "engines/postgres/PostgresConnect.h"
#include "engines/postgres/PostgresDialect.h"
#include "engines/postgres/PostgresEngine.h"
#include "engines/postgres/PostgresResult.h"
#include "jetsql/SqlText.h"
#include "tools/import/PostgresColumnTypes.h"
#include "tools/import/PostgresCopyStream.h"
#include "tools/import/TableLayoutRule.h"

#include <libpq-fe.h>

#include <optional>

namespace pellmor::importing {
namespace {

// Progress fires every 8192 rows and once more with the total.
constexpr std::int64_t kProgressEvery = 8192;

using data::postgresIdentifier;

// libpq's messages run over several lines ("connection to server … failed:
// FATAL:  password …"); the tool reports a failure on one:
// "connection to server … failed: FATAL: password …; is the server running …".
std::string oneLine(const std::string& message)
{
    std::string line;
    std::size_t start = 0;
    // Each line drops leading blanks, runs of blanks and trailing blanks; empty lines are skipped
    // and the others joined by "; ". "failed: FATAL:  password\nis  the server running?\n" becomes
    // "failed: FATAL: password; is the server running?". The <= lets a last line without a newline
    // be read.
    while (start <= message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos)
            end = message.size();
        std::string part;
        for (std::size_t i = start; i < end; ++i)
            if (message[i] != ' ' || (!part.empty() && part.back() != ' '))
                part += message[i];
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        if (!part.empty())
            line += (line.empty() ? "" : "; ") + part;
        start = end + 1;
    }
    return line;
}

} // namespace

std::string postgresDisplayName(const data::ConnectionString& settings)
{
    // The ADO-style key wins and the libpq keyword is the fallback: "Data
    // Source=db1;Port=5433;Initial Catalog=audit" gives "PostgreSQL database audit on db1:5433",
    // and no keys at all give "PostgreSQL database (the role's own) on the local server".
    const auto either = [&](const char* ado, const char* keyword) {
        auto value = settings.value(ado);
        return value ? value : settings.value(keyword);
    };
    const auto database = either("Initial Catalog", "dbname");
    const auto host = either("Data Source", "host");
    const auto port = either("Port", "port");
    return "PostgreSQL database " + database.value_or("(the role's own)") + " on "
           + host.value_or("the local server") + (port ? ":" + *port : "");
}

ImportPostgres::ImportPostgres(const data::ConnectionString& settings)
    : name_(postgresDisplayName(settings))
{
    try {
        conn_ = data::connectPostgres(settings, kConnectSeconds);
    } catch (const data::DbError& e) {
        // A connection failure is reported under the display name, as the database that could not
        // be reached.
        throw ImportError(name_, "", 0, oneLine(e.what()));
    }
    // "table … does not exist, skipping" of every first import would
    // otherwise reach the terminal beside the progress.
    execute("SET client_min_messages = warning", "");
    // Another auditor's query on a table being replaced is waited for a
    // while, as on the SQLite file, then reported.
    execute("SET lock_timeout = '5s'", "");
    // current_schema() is NULL when no schema on the search path exists, and the boolean comes
    // back as the text "t" or "f".
    const auto row = firstRow("SELECT current_schema(), current_user, "
                              "has_schema_privilege(current_schema(), 'CREATE')",
                              {}, "");
    if (row.empty() || !row[0])
        throw ImportError(name_, "", 0, "no schema on the search path of the role exists to hold the tables");
    schema_ = *row[0];
    // A missing value counts as "f", so the import refuses rather than failing later at CREATE
    // TABLE.
    if (row[2].value_or("f") != "t")
        throw ImportError(name_, "", 0,
                          "the role " + row[1].value_or("") + " may not create tables in the schema " + schema_
                              + ": it lacks the CREATE right on that schema (GRANT CREATE ON SCHEMA "
                              + pellmor::jetsql::sqlQuotedIdentifier(schema_) + " TO "
                              + pellmor::jetsql::sqlQuotedIdentifier(row[1].value_or("")) + ")");
}

ImportPostgres::~ImportPostgres() = default;

void ImportPostgres::execute(const std::string& sql, const std::string& table)
{
    try {
        data::execPostgres(conn_.get(), sql);
    } catch (const data::DbError& e) {
        throw ImportError(name_, table, 0, oneLine(e.what()));
    }
}

std::vector<std::optional<std::string>> ImportPostgres::firstRow(const std::string& sql,
                                                                 const std::vector<std::string>& parameters,
                                                                 const std::string& table)
{
    // The pointers stay valid because parameters outlives the call that reads them.
    std::vector<const char*> values;
    for (const std::string& parameter : parameters)
        values.push_back(parameter.c_str());
    try {
        const data::PostgresResult result
            = data::execPostgres(conn_.get(), sql, static_cast<int>(values.size()), values.data());
        std::vector<std::optional<std::string>> row;
        // Only the first row is read, with NULL as nullopt; a query with no rows gives an empty
        // vector.
        if (PQntuples(result.get()) > 0)
            for (int c = 0; c < PQnfields(result.get()); ++c)
                row.push_back(PQgetisnull(result.get(), 0, c) ? std::nullopt
                                                                : std::optional(std::string(PQgetvalue(result.get(), 0, c))));
        return row;
    } catch (const data::DbError& e) {
        throw ImportError(name_, table, 0, oneLine(e.what()));
    }
}

std::string ImportPostgres::qualified(const std::string& table) const
{
    // The schema is quoted as the server named it; the table name goes through postgresIdentifier.
    return pellmor::jetsql::sqlQuotedIdentifier(schema_) + "." + postgresIdentifier(table);
}

TableWritten ImportPostgres::write(TableSource& source, const std::string& sourceFile, Layout layout,
                                   const RowProgress& progress)
{
    const std::string& table = source.tableName();
    if (table.empty())
        throw ImportError(sourceFile, table, 0, "the table has no name");
    if (source.columns().empty())
        throw ImportError(sourceFile, table, 0, "the table has no columns");
    // The table's transaction starts before writeTable, so the drop, the re-creation and the rows
    // commit or roll back together.
    execute("BEGIN", table);
    try {
        TableWritten written = writeTable(source, sourceFile, layout, progress);
        execute("COMMIT", table);
        return written;
    } catch (...) {
        // The table as it was before comes back. A lost connection has undone
        // the transaction on the server already.
        if (PQstatus(conn_.get()) == CONNECTION_OK && PQtransactionStatus(conn_.get()) != PQTRANS_IDLE)
            data::ignoringErrors("undoing the import of a table", [&] { data::execPostgres(conn_.get(), "ROLLBACK"); });
        throw;
    }
}

void ImportPostgres::refuseNonTable(const std::string& table, const std::string& sourceFile)
{
    // $1 is the schema and $2 the table's name in the form postgresName gives it.
    const auto kind = firstRow("SELECT c.relkind FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                               "ON n.oid = c.relnamespace WHERE n.nspname = $1 AND c.relname = $2",
                               {schema_, data::postgresName(table)}, table);
    // relkind 'r' is an ordinary table and 'p' a partitioned one; a view, index or any other
    // relation of that name is refused before the drop.
    if (!kind.empty() && kind[0] != "r" && kind[0] != "p")
        throw ImportError(sourceFile, table, 0,
                          "the database has a view or index of that name, which an import does not replace");
}

TableWritten ImportPostgres::writeTable(TableSource& source, const std::string& sourceFile, Layout layout,
                                        const RowProgress& progress)
{
    const std::string& table = source.tableName();
    const std::vector<ImportColumn>& columns = source.columns();
    refuseNonTable(table, sourceFile);
    execute("DROP TABLE IF EXISTS " + qualified(table), table);
    execute("CREATE TABLE " + qualified(table) + " (" + postgresColumnDefinitions(columns) + ")", table);

    TableWritten written;
    written.name = table;
    std::optional<CopyRefusal> refusal;
    try {
        // Rows are added one at a time; finish ends the COPY and returns the server's refusal, if
        // there is one, instead of throwing.
        PostgresCopyStream copy(conn_.get(), "COPY " + qualified(table) + " FROM STDIN");
        source.readRows([&](const Row& row) {
            const std::int64_t number = written.rows + 1;
            requireOneValuePerColumn(row, columns, sourceFile, table, number);
            copy.add(columns, row);
            written.rows = number;
            if (progress && number % kProgressEvery == 0)
                progress(number);
        });
        refusal = copy.finish();
    } catch (const data::DbError& e) {
        throw ImportError(name_, table, 0, oneLine(e.what()));
    }
    if (refusal)
        throw ImportError(refusal->row > 0 ? sourceFile : name_, table, refusal->row, oneLine(refusal->reason));
    if (progress)
        progress(written.rows);

    // An empty note means clustered; a non-empty one says why not, and the table stays in COPY
    // order.
    if (layout == Layout::Clustered) {
        written.note = clusterOrSayWhyNot(table, columns);
        written.clustered = written.note.empty();
    }
    if (const std::string index = checkIndexStatement(table, qualified(table), columns, postgresIdentifier);
        !index.empty()) {
        execute(index, table);
        written.indexed = true;
    }
    return written;
}

std::string ImportPostgres::clusterOrSayWhyNot(const std::string& table, const std::vector<ImportColumn>& columns)
{
    const std::string t = qualified(table);
    const ClusterKey clusterBy = clusterKey(t, columns, postgresIdentifier,
                                            [&](const std::string& sql) { return firstRow(sql, {}, table); });
    if (!clusterBy.refusal.empty())
        return clusterBy.refusal;
    const std::string& key = clusterBy.columnsSql;

    // The key, and the rows rewritten in its order: the details of one
    // installation then lie together on few pages, as in the clustered file.
    const std::string constraint = postgresIdentifier(table + "_pkey");
    execute("ALTER TABLE " + t + " ADD CONSTRAINT " + constraint + " PRIMARY KEY (" + key + ")", table);
    // CLUSTER orders the rows once along the key's index; rows written later are not kept in that
    // order.
    execute("CLUSTER " + t + " USING " + constraint, table);
    return {};
}

} // namespace pellmor::importing
