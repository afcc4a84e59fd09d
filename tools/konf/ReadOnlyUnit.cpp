#include "ReadOnlyUnit.h"

#include "engines/ProgramTables.h"
#include "engines/postgres/PostgresEngine.h"
#include "jetsql/SqlText.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace pellmor::konf {
namespace {

// The schema a table is found in by today's search path; empty when none
// has it (the query then fails as it would have).
std::string schemaOf(data::Engine& engine, const std::string& table)
{
    return data::firstValue(engine, "SELECT n.nspname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                                    "ON n.oid = c.relnamespace WHERE c.oid = pg_catalog.to_regclass("
                                        + jetsql::sqlQuoted(data::postgresIdentifier(table)) + ")");
}

// pg_catalog first: a function or operator that someone made in a schema of
// the path with the name and argument types of one of the server's own
// would otherwise run in its place, with the verifier's rights. The data
// schemas next, as today's path finds them; pellmor, whose functions the
// translation names with their schema, for whatever they look up by name.
// A scratch table is the one of the role that made the entry, in its schema.
std::string searchPath(data::Engine& engine, const std::vector<std::string>& tables, const std::string& scratchOwner)
{
    std::vector<std::string> schemas;
    for (const std::string& table : tables) {
        const std::string schema =
            data::isScratchTable(table) && !scratchOwner.empty() ? scratchOwner : schemaOf(engine, table);
        if (!schema.empty() && schema != "pg_catalog" && schema != "pellmor"
            && std::find(schemas.begin(), schemas.end(), schema) == schemas.end())
            schemas.push_back(schema);
    }
    std::string path = "pg_catalog";
    for (const std::string& schema : schemas)
        path += ", " + jetsql::sqlQuotedIdentifier(schema);
    return path + ", pellmor";
}

} // namespace

void beginReadOnlyUnit(data::Engine& engine, const std::vector<std::string>& tables, const std::string& scratchOwner)
{
    engine.beginBatch();
    if (engine.kind() == data::EngineKind::Sqlite) {
        // Refuses every write, of the database file and of a database the
        // text might attach, until it is turned off again.
        engine.run("PRAGMA query_only = ON");
        engine.limitStatementTime(kVerifySeconds);
        return;
    }
    // Before any other statement of the unit: the server takes it only then.
    engine.run("SET TRANSACTION READ ONLY");
    engine.limitStatementTime(kVerifySeconds);
    engine.run("SET LOCAL search_path = " + searchPath(engine, tables, scratchOwner));
}

void endReadOnlyUnit(data::Engine& engine)
{
    engine.rollbackBatch();
    engine.limitStatementTime(0);
    if (engine.kind() == data::EngineKind::Sqlite)
        engine.run("PRAGMA query_only = OFF");
}

std::string scratchTableRefusal(data::Engine& engine, const std::vector<std::string>& tables,
                                const std::string& scratchOwner)
{
    if (engine.kind() != data::EngineKind::Postgres || scratchOwner.empty())
        return {};
    for (const std::string& table : tables) {
        if (!data::isScratchTable(table))
            continue;
        const std::string lower = QString::fromStdString(table).toLower().toStdString();
        // The catalog answers without the rights that a lookup by name needs.
        const std::string state = data::firstValue(
            engine, "SELECT CASE WHEN c.oid IS NULL THEN 'missing' WHEN pg_catalog.has_schema_privilege(n.oid, "
                    "'USAGE') AND pg_catalog.has_table_privilege(c.oid, 'SELECT') THEN 'readable' ELSE 'denied' END "
                    "FROM pg_catalog.pg_namespace n LEFT JOIN pg_catalog.pg_class c ON c.relnamespace = n.oid AND "
                    "c.relname = " + jetsql::sqlQuoted(lower) + " WHERE n.nspname = " + jetsql::sqlQuoted(scratchOwner));
        const std::string whose = "it read the scratch table " + table + " of the role " + scratchOwner;
        if (state.empty() || state == "missing")
            return whose + ", which no longer exists";
        if (state == "denied")
            return whose + ", which the role " + data::firstValue(engine, "SELECT current_user")
                   + " may not read (USAGE on the schema " + scratchOwner + " and SELECT on " + lower + " are needed)";
    }
    return {};
}

bool runsAsSuperuser(data::Engine& engine)
{
    return engine.kind() == data::EngineKind::Postgres
           && data::firstValue(engine, "SELECT pg_catalog.current_setting('is_superuser')") == "on";
}

} // namespace pellmor::konf
