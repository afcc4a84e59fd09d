// The questions put to the server, each answered in words ('yes', 'no'):
// how an engine writes a boolean is its own affair.
#include "PostgresRights.h"

#include "engines/DbError.h"
#include "engines/postgres/jet/PostgresJetFunctions.h"
#include "jetsql/SqlText.h"

#include <memory>

namespace pellmor::konf {
namespace {

// The first row of a statement's result, every value as the server wrote it (null as empty).
std::vector<std::string> firstRow(data::Engine& engine, const std::string& sql)
{
    const std::unique_ptr<data::Snapshot> result = engine.run(sql);
    if (!result || result->rowCount() == 0)
        return {};
    std::vector<std::string> row;
    for (int column = 0; column < result->columnCount(); ++column)
        row.emplace_back(result->raw(0, column));
    return row;
}

std::vector<std::string> oneRow(data::Engine& engine, const std::string& sql)
{
    std::vector<std::string> row = firstRow(engine, sql);
    if (row.empty())
        throw data::DbError(data::ErrorKind::Other, 0, "The server gave no answer.", sql);
    return row;
}

bool yes(const std::string& answer) { return answer == "yes"; }

// Each name is looked up the way a query names it, through the search path,
// so the schema is the one whose table an auditor's query would read: the
// role's own TMP1 before any other.
std::vector<TableRight> readTableRights(data::Engine& engine, const std::vector<std::string>& tableNames)
{
    if (tableNames.empty())
        return {};
    std::string names;
    for (const std::string& name : tableNames)
        names += (names.empty() ? "" : ", ") + pellmor::jetsql::sqlQuoted(name);
    const std::string sql =
        "SELECT t.name, n.nspname, CASE WHEN pg_catalog.has_table_privilege(c.oid, 'SELECT') THEN 'yes' ELSE "
        "'no' END FROM unnest(ARRAY[" + names + "]::text[]) WITH ORDINALITY AS t(name, position) "
        "LEFT JOIN pg_catalog.pg_class c ON c.oid = pg_catalog.to_regclass(pg_catalog.quote_ident(t.name)) "
        "LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace ORDER BY t.position";
    const std::unique_ptr<data::Snapshot> result = engine.run(sql);
    std::vector<TableRight> tables;
    for (int row = 0; result && row < result->rowCount(); ++row) {
        TableRight& table = tables.emplace_back();
        table.name = result->raw(row, 0);
        table.schema = result->raw(row, 1);
        table.readable = !table.schema.empty() && yes(std::string(result->raw(row, 2)));
    }
    return tables;
}

// The schema named exactly as the role, where the engine makes TMP1 and TMP2;
// CREATE in it is what the engine asks for before it makes them.
void readScratchRights(data::Engine& engine, PostgresRights& rights)
{
    const std::vector<std::string> scratch =
        firstRow(engine, "SELECT CASE WHEN pg_catalog.has_schema_privilege(oid, 'CREATE') THEN 'yes' ELSE 'no' END "
                         "FROM pg_catalog.pg_namespace WHERE nspname = current_user");
    rights.scratchSchemaExists = !scratch.empty();
    rights.mayCreateInScratchSchema = rights.scratchSchemaExists && yes(scratch[0]);
}

// The version is read the way the engine reads it at every connect.
void readFunctionRights(data::Engine& engine, PostgresRights& rights)
{
    rights.functionsVersion = data::installedPostgresJetFunctionsVersion([&](const std::string& sql) {
        const std::vector<std::string> row = firstRow(engine, sql);
        return row.empty() ? std::nullopt : std::optional<std::string>(row[0]);
    });
    if (!rights.functionsVersion)
        return;
    rights.mayUseFunctions =
        yes(oneRow(engine, "SELECT CASE WHEN pg_catalog.has_schema_privilege('pellmor', 'USAGE') THEN 'yes' ELSE 'no' END")
                .at(0));
}

} // namespace

PostgresRights readPostgresRights(data::Engine& engine, const std::vector<std::string>& tableNames)
{
    PostgresRights rights;
    rights.serverVersion = oneRow(engine, "SHOW server_version").at(0);
    const std::vector<std::string> session = oneRow(
        engine, "SELECT current_user, pg_catalog.quote_ident(current_user), pg_catalog.current_database(), "
                "CASE WHEN pg_catalog.has_database_privilege(pg_catalog.current_database(), 'CREATE') "
                "THEN 'yes' ELSE 'no' END");
    rights.role = session.at(0);
    rights.roleInSql = session.at(1);
    rights.database = session.at(2);
    rights.mayCreateOnDatabase = yes(session.at(3));
    rights.tables = readTableRights(engine, tableNames);
    readScratchRights(engine, rights);
    readFunctionRights(engine, rights);
    return rights;
}

} // namespace pellmor::konf
