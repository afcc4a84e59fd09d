// A PostgreSQL server as the import writes it. Each table is a unit of work
// of its own (drop, create, COPY, index, commit): a table that fails is left
// as it was before, while the tables imported before it stay imported; a
// server cannot hold a whole import of millions of rows in one transaction
// as cheaply as the SQLite file does, and other auditors may be reading the
// other tables meanwhile.
//
// Tables go into the first schema of the session's search path (normally
// public), named lower case and quoted as the program's SQL names them.
#pragma once

#include "engines/ConnectionString.h"
#include "engines/postgres/PostgresConnect.h"
#include "tools/import/TargetDatabase.h"

#include <optional>
#include <string>
#include <vector>

namespace pellmor::importing {

class ImportPostgres final : public TargetDatabase {
public:
    // Connects and makes sure that the role may create tables in the target
    // schema. Throws ImportError naming the database and the cause: a server
    // that cannot be reached, a refused login, an unknown database, a missing
    // right.
    explicit ImportPostgres(const data::ConnectionString& settings);
    ~ImportPostgres() override;
    ImportPostgres(const ImportPostgres&) = delete;
    ImportPostgres& operator=(const ImportPostgres&) = delete;

    TableWritten write(TableSource& source, const std::string& sourceFile, Layout layout,
                       const RowProgress& progress) override;
    // Nothing is left to do: every table was committed when it was written.
    void commit() override {}
    std::string displayName() const override { return name_; }

    // How long the connection attempt may take when the settings name no connect_timeout.
    static constexpr int kConnectSeconds = 15;

private:
    TableWritten writeTable(TableSource& source, const std::string& sourceFile, Layout layout,
                            const RowProgress& progress);
    void execute(const std::string& sql, const std::string& table);
    // The first row of a query with text parameters; empty when it has none.
    std::vector<std::optional<std::string>> firstRow(const std::string& sql,
                                                     const std::vector<std::string>& parameters,
                                                     const std::string& table);
    std::string qualified(const std::string& table) const;
    std::string clusterOrSayWhyNot(const std::string& table, const std::vector<ImportColumn>& columns);
    void refuseNonTable(const std::string& table, const std::string& sourceFile);

    std::string name_;
    data::PostgresConnection conn_;
    std::string schema_; // the target schema, as the server names it (unquoted)
};

// "billing on db.example.org:5432": how a connection string's database is
// named in messages, without the password.
std::string postgresDisplayName(const data::ConnectionString& settings);

} // namespace pellmor::importing
