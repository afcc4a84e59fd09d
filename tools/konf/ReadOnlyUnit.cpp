#include "ReadOnlyUnit.h"

#include "ServerRelations.h"

#include "engines/ProgramTables.h"
#include "engines/postgres/PostgresEngine.h"
#include "jetsql/SqlText.h"

#include <QString>

#include <memory>

namespace pellmor::konf {
namespace {

// What a database file holds under the name of a scratch table that makes it
// other than the plain table the program wrote: a view, or a trigger on it.
std::string sqliteScratchRefusal(data::Engine& engine, const std::vector<std::string>& tables)
{
    for (const std::string& table : tables) {
        if (!data::isScratchTable(table))
            continue;
        const std::string name = jetsql::sqlQuoted(table);
        if (data::firstValue(engine, "SELECT type FROM sqlite_schema WHERE type IN ('table', 'view') AND name = "
                                         + name + " COLLATE NOCASE") == "view")
            return table + " is a view";
        const std::string trigger = data::firstValue(
            engine, "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = " + name + " COLLATE NOCASE");
        if (!trigger.empty())
            return table + " has a trigger (" + trigger + ")";
    }
    return {};
}

data::PostgresEngine& serverOf(data::Engine& engine) { return dynamic_cast<data::PostgresEngine&>(engine); }

} // namespace

std::string beginReadOnlyUnit(data::Engine& engine, const std::vector<std::string>& tables,
                              const std::string& scratchOwner, int seconds)
{
    engine.beginBatch();
    if (engine.kind() == data::EngineKind::Sqlite) {
        // Refuses every write, of the database file and of a database the
        // text might attach, until it is turned off again.
        engine.run("PRAGMA query_only = ON");
        engine.limitStatementTime(seconds);
        return sqliteScratchRefusal(engine, tables);
    }
    // Before any other statement of the unit: the server takes it only then.
    engine.run("SET TRANSACTION READ ONLY");
    engine.limitStatementTime(seconds);
    const std::vector<ServerRelation> relations = findServerRelations(engine, tables, scratchOwner);
    // pg_catalog first and nothing anyone but the administrator can write:
    // a function, operator or type made in a schema of the path with a name
    // and argument types closer to the query's than the server's own would
    // otherwise be chosen, and run with the verifier's rights. pellmor
    // holds Jet's functions, which the translation names with their schema.
    engine.run("SET LOCAL search_path = pg_catalog, pellmor");
    serverOf(engine).readTablesFrom(schemasByName(relations));
    return lockAndInspect(engine, relations);
}

void endReadOnlyUnit(data::Engine& engine)
{
    if (engine.kind() == data::EngineKind::Postgres)
        serverOf(engine).readTablesFrom({});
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
