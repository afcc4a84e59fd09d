// What a role may do on the PostgreSQL server of a konf.ini, read over the
// program's own open connection: the rights an auditor needs (read the data
// tables, make its scratch tables, call Jet's functions) and those it should
// not have (CREATE on the database). The server answers every question
// itself (has_table_privilege and its kin), so memberships, grants to PUBLIC
// and default privileges all count as they do for the program's statements.
#pragma once

#include "engines/Engine.h"

#include <optional>
#include <string>
#include <vector>

namespace pellmor::konf {

struct TableRight {
    std::string name;   // as the program lists it
    std::string schema; // where a query finds it; empty when it is found nowhere now
    bool readable = false;
};

struct PostgresRights {
    std::string serverVersion; // SHOW server_version
    std::string role;          // current_user
    std::string roleInSql;     // the same as an SQL statement writes it: alice, "Alice"
    std::string database;
    std::vector<TableRight> tables;
    bool scratchSchemaExists = false;
    bool mayCreateInScratchSchema = false;
    bool mayCreateOnDatabase = false;
    std::optional<int> functionsVersion; // nothing when the schema pellmor is missing
    bool mayUseFunctions = false;        // USAGE on the schema pellmor
};

// tableNames: the tables the program lists (Connection::tableNames), in its order.
// Throws DbError when the server refuses a question.
PostgresRights readPostgresRights(data::Engine& engine, const std::vector<std::string>& tableNames);

} // namespace pellmor::konf
