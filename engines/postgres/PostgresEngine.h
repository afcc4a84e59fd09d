// The PostgreSQL engine: one libpq session with a server. The connection
// string names it as ADO does (Data Source, Port, Initial Catalog, User ID,
// Password); any libpq keyword (sslmode, sslrootcert, connect_timeout, …)
// given in it is passed on unchanged.
#pragma once

#include "engines/ConnectionString.h"
#include "engines/DbError.h"
#include "engines/Engine.h"
#include "engines/postgres/PostgresConnect.h"
#include "jetsql/SqlTarget.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace pellmor::data {

class PostgresEngine final : public Engine {
public:
    // Connects and sets the session up: dates as ISO text in UTF-8, Jet's
    // functions installed or brought up to date in the schema pellmor, and
    // the user's own scratch schema first on the search path.
    // Throws DbError: a server that cannot be reached is an input/output
    // failure, a refused login or unknown database a database failure.
    explicit PostgresEngine(const ConnectionString& settings);
    ~PostgresEngine() override;
    PostgresEngine(const PostgresEngine&) = delete;
    PostgresEngine& operator=(const PostgresEngine&) = delete;

    std::unique_ptr<Snapshot> run(const std::string& sql, int rowLimit = -1) override;
    std::unique_ptr<Snapshot> runWithValues(const std::string& sql,
                                            const std::vector<std::optional<std::string>>& values) override;
    std::vector<std::string> tableNames() override;
    std::unique_ptr<RowInserter> prepareInsert(const std::string& table,
                                               const std::vector<std::string>& columns) override;
    void beginBatch() override;
    void commitBatch() override;
    void rollbackBatch() override;
    bool inBatch() const override;
    EngineKind kind() const override { return EngineKind::Postgres; }
    const jetsql::SqlDialect& dialect() const override;
    // Each user's scratch tables live in a schema named after the user's
    // role, made on first use; the data tables stay shared and only read.
    void prepareScratchTable(const std::string& table) override;
    // Each COPY costs a few round trips to the server; its rows stream.
    int rowsPerBulkWrite() const override { return 65536; }
    // The server reports the type of every result column, dates included.
    bool declaresDate(const std::string&, const std::string&) override { return false; }
    void limitStatementTime(int seconds) override;

    // From now on the tables of these folded names are read from the schema
    // given for each, named with it in every statement, whatever the search
    // path finds; an empty map goes back to the search path. For a text
    // someone else wrote, run on a path that holds no schema they can write.
    void readTablesFrom(std::map<std::string, std::string> schemaOfTable);

    // How long the connection attempt may take when the settings name no connect_timeout.
    static constexpr int kConnectSeconds = 15;

private:
    void setUpSession();
    std::unique_ptr<Snapshot> runWhole(const std::string& sql, int rowLimit);
    // A query: its rows fetched in batches through a cursor.
    std::unique_ptr<Snapshot> runThroughCursor(const std::string& sql, int rowLimit);
    // A session the server ended is begun anew before the next statement.
    void reconnectIfLost();
    // Runs a statement on the session. When the session turns out lost only
    // as the statement fails (a server restarted since the last one), a new
    // session is begun and the statement sent once more, but never inside a
    // unit of writes: on a new session it would run without the unit's
    // earlier statements, which went with the old one.
    template <typename Statement>
    auto onLiveSession(const Statement& statement) -> decltype(statement());
    // Throws the loss, with the reason the new session could not be had.
    void beginSessionAfter(const DbError& loss);
    std::vector<std::string> listTables();
    void execute(const std::string& sql);
    // The first column of the first row of a statement's result, if any.
    std::optional<std::string> firstValue(const std::string& sql);
    void ensureScratchSchema();
    // What the table, as a query names it, declares the column to hold: a
    // number or text; Unknown for any other type, when either is unknown or
    // the catalog cannot be read.
    jetsql::ValueKind declaredKind(const std::string& table, const std::string& column);
    // The schema readTablesFrom set for the table, by its folded name; empty for none.
    std::string schemaOf(const std::string& folded) const;

    PostgresConnection conn_;
    std::unique_ptr<jetsql::SqlDialect> dialect_;
    // The user's own schema, quoted, once it is known to exist.
    std::string scratchSchema_;
    std::map<std::string, std::string> tableSchemas_;
};

// A table or column name as PostgreSQL is to read it. The program's names are
// Jet's, which ignore case: TMP1 and tmp1 are one table. PostgreSQL folds
// unquoted names to lower case, so every name goes in lower case, the way the
// dialect writes the names of its queries and of the tables they create, and
// quoted, so that a name with a blank or one that is also a keyword ("user")
// works as well.
std::string postgresIdentifier(const std::string& name);

} // namespace pellmor::data
