#include "engines/postgres/PostgresEngine.h"

#include "engines/IgnoredErrors.h"
#include "engines/ProgramTables.h"
#include "engines/postgres/PostgresConnect.h"
#include "engines/postgres/PostgresDialect.h"
#include "engines/postgres/PostgresErrors.h"
#include "engines/postgres/PostgresInserter.h"
#include "engines/postgres/PostgresResult.h"
#include "engines/postgres/PostgresSnapshot.h"
#include "engines/postgres/jet/PostgresJetFunctions.h"
#include "jetsql/SqlText.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <set>

namespace pellmor::data {

namespace {

// The server refuses a second statement in the extended protocol with a
// syntax error that, unlike the parser's, points at no position.
DbError statementError(const PGresult* result, const PGconn* conn, const std::string& sql)
{
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (state && std::string_view(state) == "42601" && !PQresultErrorField(result, PG_DIAG_STATEMENT_POSITION))
        return DbError(ErrorKind::Database, sqlStateCode(state), "Only one statement can be run at a time.", sql);
    return resultError(result, conn, sql);
}

// Ends a COPY the server started, so that the connection is free again.
void endCopy(PGconn* conn, ExecStatusType status)
{
    if (status == PGRES_COPY_IN) {
        PQputCopyEnd(conn, "COPY is not supported by this program.");
    } else if (status == PGRES_COPY_OUT) {
        char* buffer = nullptr;
        while (PQgetCopyData(conn, &buffer, 0) > 0)
            PQfreemem(buffer);
    }
}

// A statement that gives rows and may stand in a cursor.
bool isQuery(std::string_view sql)
{
    std::size_t at = 0;
    while (at < sql.size() && (std::isspace(static_cast<unsigned char>(sql[at])) || sql[at] == '('))
        ++at;
    const auto startsWith = [&](std::string_view word) {
        if (sql.size() - at < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(sql[at + i])) != word[i])
                return false;
        return sql.size() - at == word.size() || !std::isalnum(static_cast<unsigned char>(sql[at + word.size()]));
    };
    return startsWith("SELECT");
}

} // namespace

std::string postgresIdentifier(const std::string& name)
{
    return jetsql::sqlQuotedIdentifier(postgresName(name));
}

PostgresEngine::PostgresEngine(const ConnectionString& settings)
    : conn_(connectPostgres(settings, kConnectSeconds)),
      dialect_(postgresDialectOf(
          [this](const std::string& table, const std::string& column) { return declaredKind(table, column); },
          [this](const std::string& folded) { return schemaOf(folded); }))
{
    setUpSession();
}

void PostgresEngine::setUpSession()
{
    // Dates and times arrive as ISO text, the form the snapshot keeps them in.
    execute("SET DateStyle = ISO");
    // The program writes its literals with quotes doubled and backslashes as
    // they are: a server set to the old escaping would read '\' otherwise.
    execute("SET standard_conforming_strings = on");
    // A query without ORDER BY gives the table's own order only when each
    // scan starts at the table's first page; a synchronised scan starts
    // where another one stands, and the repeated step of a verify would
    // then see the same rows in another order.
    execute("SET synchronize_seqscans = off");
    // The server's notices ("already exists, skipping") are no news to the
    // auditor; warnings and errors still come.
    execute("SET client_min_messages = warning");
    installPostgresJetFunctions([this](const std::string& sql) { return firstValue(sql); });
    // The user's own schema goes before whatever the server's settings put
    // on the path: TMP1 and TMP2 are found there first, by the program's
    // statements and by the auditors' queries alike. A schema not made yet
    // is passed over by the server until it exists.
    execute("SELECT pg_catalog.set_config('search_path', pg_catalog.quote_ident(current_user) "
            "|| CASE WHEN pg_catalog.current_setting('search_path') = '' THEN '' "
            "ELSE ', ' || pg_catalog.current_setting('search_path') END, false)");
}

void PostgresEngine::reconnectIfLost()
{
    if (PQstatus(conn_.get()) != CONNECTION_BAD)
        return;
    // The session and whatever it had not committed are gone; a new one
    // lets the auditor go on once the server is back.
    try {
        reconnectPostgres(conn_.get(), kConnectSeconds);
        setUpSession();
    } catch (const DbError& again) {
        throw DbError(again.kind(), again.engineCode(),
                      "The session with the server was lost.\nA new session with the server could not be begun: "
                          + std::string(again.what()));
    }
}

void PostgresEngine::beginSessionAfter(const DbError& loss)
{
    try {
        reconnectPostgres(conn_.get(), kConnectSeconds);
        setUpSession();
    } catch (const DbError& again) {
        throw DbError(loss.kind(), loss.engineCode(),
                      std::string(loss.what()) + "\nA new session with the server could not be begun: " + again.what(),
                      loss.sql());
    }
}

template <typename Statement>
auto PostgresEngine::onLiveSession(const Statement& statement) -> decltype(statement())
{
    reconnectIfLost();
    // Known before the statement: a lost session reports no unit any more.
    const bool unitOpen = inBatch();
    try {
        return statement();
    } catch (const DbError& error) {
        if (unitOpen || !sessionLost(error, conn_.get()))
            throw;
        beginSessionAfter(error);
    }
    // Once only: a statement that fails on the new session too fails for good.
    return statement();
}

PostgresEngine::~PostgresEngine() = default;

void PostgresEngine::limitStatementTime(int seconds)
{
    // Lifting the limit goes back to the role's or the server's own setting.
    if (seconds <= 0)
        execute("RESET statement_timeout");
    else
        execute("SET statement_timeout = '" + std::to_string(seconds) + "s'");
}

std::unique_ptr<Snapshot> PostgresEngine::run(const std::string& sql, int rowLimit)
{
    return onLiveSession([&] { return isQuery(sql) ? runThroughCursor(sql, rowLimit) : runWhole(sql, rowLimit); });
}

std::unique_ptr<Snapshot> PostgresEngine::runWithValues(const std::string& sql,
                                                       const std::vector<std::optional<std::string>>& values)
{
    // libpq takes each value as a C string: a NUL byte would end it early,
    // and the server's text cannot hold one anyway.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] && values[i]->find('\0') != std::string::npos)
            throw DbError(ErrorKind::Other, 0,
                          "Value $" + std::to_string(i + 1) + " holds a NUL byte, which the server's text cannot hold.",
                          sql);
    std::vector<const char*> pointers;
    for (const std::optional<std::string>& value : values)
        pointers.push_back(value ? value->c_str() : nullptr);
    return onLiveSession([&]() -> std::unique_ptr<Snapshot> {
        const PostgresResult result =
            execPostgres(conn_.get(), sql, static_cast<int>(pointers.size()), pointers.data());
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            return nullptr;
        PostgresSnapshotBuilder builder(result.get());
        builder.addRows(result.get(), -1);
        return builder.finish();
    });
}

std::unique_ptr<Snapshot> PostgresEngine::runThroughCursor(const std::string& sql, int rowLimit)
{
    // The rows come in batches, each freed once it is in the snapshot: no
    // second copy of the result, and no allocation per row. Beyond a limit
    // the server counts the rest itself, which costs a fraction of sending
    // them.
    constexpr int kBatchRows = 10000;
    const bool ownUnit = !inBatch();
    try {
        if (ownUnit)
            execute("BEGIN");
        execute("DECLARE pellmor_rows NO SCROLL CURSOR FOR " + sql);
        std::optional<PostgresSnapshotBuilder> builder;
        int kept = 0;
        bool exhausted = false;
        while (!exhausted) {
            const int wanted = rowLimit < 0 ? kBatchRows : std::min(kBatchRows, rowLimit - kept);
            if (wanted == 0 && builder)
                break;
            const PostgresResult batch = execPostgres(conn_.get(), "FETCH FORWARD " + std::to_string(wanted) + " FROM pellmor_rows");
            if (!builder)
                builder.emplace(batch.get());
            builder->addRows(batch.get(), -1);
            const int rows = PQntuples(batch.get());
            kept += rows;
            exhausted = rows < wanted || wanted == 0;
        }
        std::unique_ptr<Snapshot> snapshot = builder->finish();
        if (rowLimit >= 0) {
            const PostgresResult moved = execPostgres(conn_.get(), "MOVE FORWARD ALL IN pellmor_rows");
            snapshot->skipRows(std::atoi(PQcmdTuples(moved.get())));
        }
        execute("CLOSE pellmor_rows");
        if (ownUnit)
            execute("COMMIT");
        return snapshot;
    } catch (const DbError& error) {
        if (ownUnit)
            ignoringErrors("end the unit of a refused query", [this] { rollbackBatch(); });
        // The statement the caller sent is the one to report.
        throw DbError(error.kind(), error.engineCode(), error.what(), sql);
    } catch (const std::bad_alloc&) {
        if (ownUnit)
            ignoringErrors("end the unit of a query too large", [this] { rollbackBatch(); });
        throw DbError(ErrorKind::Other, 0, "Not enough memory for the result.", sql);
    }
}

std::unique_ptr<Snapshot> PostgresEngine::runWhole(const std::string& sql, int rowLimit)
{
    // Sent with the extended protocol even without parameters: it carries one
    // statement only. Single-row mode streams the rows into the snapshot
    // without holding the whole result a second time.
    if (!PQsendQueryParams(conn_.get(), sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0))
        throw resultError(nullptr, conn_.get(), sql);
    PQsetSingleRowMode(conn_.get());
    std::optional<PostgresSnapshotBuilder> builder;
    std::optional<DbError> failure;
    // Every result is read, also after a failure, so that the connection is
    // ready for the next statement.
    while (PGresult* raw = PQgetResult(conn_.get())) {
        const PostgresResult result(raw);
        const ExecStatusType status = PQresultStatus(raw);
        if (failure)
            continue;
        switch (status) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK:
            try {
                if (!builder)
                    builder.emplace(raw);
                builder->addRows(raw, rowLimit);
            } catch (const DbError& error) {
                // The snapshot could not keep the rows (its temporary file
                // is full): the rest is read all the same.
                failure = DbError(error.kind(), error.engineCode(), error.what(), sql);
            } catch (const std::bad_alloc&) {
                failure = DbError(ErrorKind::Other, 0, "Not enough memory for the result.", sql);
            }
            break;
        case PGRES_COMMAND_OK:
            break;
        case PGRES_EMPTY_QUERY:
            failure = DbError(ErrorKind::Database, 0, "The statement is empty.", sql);
            break;
        case PGRES_COPY_IN:
        case PGRES_COPY_OUT:
            endCopy(conn_.get(), status);
            failure = DbError(ErrorKind::Other, 0, "COPY is not supported by this program.", sql);
            break;
        default:
            failure = statementError(raw, conn_.get(), sql);
            break;
        }
    }
    if (failure)
        throw *failure;
    if (!builder)
        return nullptr;
    return builder->finish();
}

std::vector<std::string> PostgresEngine::tableNames()
{
    return onLiveSession([this] { return listTables(); });
}

std::vector<std::string> PostgresEngine::listTables()
{
    // The schemas of the search path in their order; a name in an earlier
    // schema hides the same name further on, as it does in a query.
    const std::string sql = "SELECT c.relname FROM pg_catalog.pg_class c "
                            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                            "JOIN unnest(pg_catalog.current_schemas(false)) WITH ORDINALITY AS s(name, position) "
                            "ON s.name = n.nspname "
                            "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND NOT c.relispartition "
                            "ORDER BY s.position, c.relname";
    const PostgresResult result = execPostgres(conn_.get(), sql);
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        std::string name = PQgetvalue(result.get(), r, 0);
        if (seen.insert(name).second)
            names.push_back(std::move(name));
    }
    return names;
}

std::unique_ptr<RowInserter> PostgresEngine::prepareInsert(const std::string& table,
                                                           const std::vector<std::string>& columns)
{
    return std::make_unique<PostgresInserter>(conn_.get(), table, columns);
}

void PostgresEngine::execute(const std::string& sql)
{
    execPostgres(conn_.get(), sql);
}

std::optional<std::string> PostgresEngine::firstValue(const std::string& sql)
{
    const PostgresResult result = execPostgres(conn_.get(), sql);
    if (PQntuples(result.get()) == 0 || PQnfields(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return std::nullopt;
    return std::string(PQgetvalue(result.get(), 0, 0));
}

void PostgresEngine::ensureScratchSchema()
{
    if (!scratchSchema_.empty())
        return;
    const std::string role = firstValue("SELECT current_user").value_or("");
    const std::string schema = jetsql::sqlQuotedIdentifier(role);
    const std::string database = firstValue("SELECT pg_catalog.current_database()").value_or("");
    const bool exists = firstValue("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = current_user").has_value();
    if (!exists) {
        if (!firstValue("SELECT 1 WHERE pg_catalog.has_database_privilege(pg_catalog.current_database(), 'CREATE')"))
            throw DbError(ErrorKind::Database, sqlStateCode("42501"),
                          "The scratch tables of the role " + role + " belong in its own schema " + schema
                              + ", which does not exist, and the role lacks the right to create it: CREATE on the "
                                "database "
                              + database + ". An administrator can create it with: CREATE SCHEMA " + schema
                              + " AUTHORIZATION " + schema + ";");
        execute("CREATE SCHEMA IF NOT EXISTS " + schema + " AUTHORIZATION CURRENT_USER");
    } else if (!firstValue("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = current_user "
                               "AND pg_catalog.has_schema_privilege(oid, 'CREATE')")) {
        throw DbError(ErrorKind::Database, sqlStateCode("42501"),
                      "The role " + role + " lacks the right CREATE on its own schema " + schema
                          + ", where its scratch tables belong. An administrator can give it with: GRANT CREATE ON "
                            "SCHEMA "
                          + schema + " TO " + schema + ";");
    }
    scratchSchema_ = schema;
}

void PostgresEngine::prepareScratchTable(const std::string& table)
{
    // A rewrite after a lost session must still empty the table: an old
    // list left in place would be taken for the new one.
    onLiveSession([&] {
        ensureScratchSchema();
        // The table is made in the user's schema if it is not there yet, so
        // that the drop that follows can never reach a table of the same
        // name further on the path, in a schema shared with others.
        execute("CREATE TABLE IF NOT EXISTS " + scratchSchema_ + "." + postgresIdentifier(table) + " "
                + scratchTableColumns(postgresIdentifier(kScratchColumn)));
    });
}

void PostgresEngine::beginBatch()
{
    onLiveSession([this] { execute("BEGIN"); });
}

void PostgresEngine::commitBatch()
{
    // After a failed statement the server takes COMMIT for ROLLBACK without
    // an error: the writer must learn that nothing of the unit was kept.
    if (PQtransactionStatus(conn_.get()) == PQTRANS_INERROR) {
        execute("ROLLBACK");
        throw DbError(ErrorKind::Database, sqlStateCode("25P02"),
                      "The unit of writes was undone: a statement in it failed.", "COMMIT");
    }
    execute("COMMIT");
}

void PostgresEngine::rollbackBatch()
{
    if (inBatch())
        execute("ROLLBACK");
}

bool PostgresEngine::inBatch() const
{
    const PGTransactionStatusType status = PQtransactionStatus(conn_.get());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

const jetsql::SqlDialect& PostgresEngine::dialect() const
{
    return *dialect_;
}

void PostgresEngine::readTablesFrom(std::map<std::string, std::string> schemaOfTable)
{
    tableSchemas_ = std::move(schemaOfTable);
}

std::string PostgresEngine::schemaOf(const std::string& folded) const
{
    const auto found = tableSchemas_.find(folded);
    return found == tableSchemas_.end() ? std::string() : found->second;
}

jetsql::ValueKind PostgresEngine::declaredKind(const std::string& table, const std::string& column)
{
    const std::string schema = schemaOf(postgresName(table));
    const std::string qualified =
        (schema.empty() ? std::string() : jetsql::sqlQuotedIdentifier(schema) + '.') + postgresIdentifier(table);
    std::optional<std::string> kind;
    // A catalog that cannot be read leaves the comparison as written: the
    // statement then fails with its own reason, if at all.
    ignoringErrors("read how a table declares a column", [&] {
        kind = firstValue("SELECT CASE WHEN t IN ('smallint', 'integer', 'bigint', 'numeric', 'real',"
                          " 'double precision') THEN 'number' WHEN t IN ('text', 'character varying', 'character')"
                          " THEN 'text' END FROM (SELECT pg_catalog.format_type(atttypid, NULL) AS t"
                          " FROM pg_catalog.pg_attribute WHERE attrelid = pg_catalog.to_regclass("
                          + jetsql::sqlQuoted(qualified) + ") AND attname = "
                          + jetsql::sqlQuoted(postgresName(column)) + " AND NOT attisdropped) AS declared");
    });
    if (kind == "number")
        return jetsql::ValueKind::Number;
    if (kind == "text")
        return jetsql::ValueKind::Text;
    return jetsql::ValueKind::Unknown;
}

} // namespace pellmor::data
