/*
 * Finds where each table of an entry's query lives on a PostgreSQL server and judges whether
 * reading it could run code that someone else made. findServerRelations runs first, on the
 * session's own search path: scratch tables go to the schema named after the owner role, and
 * others are resolved through to_regclass. lockAndInspect then runs inside the verify's unit and
 * locks every found relation before it inspects any. schemasByName hands on the schemas that were
 * found.
 */
#include "ServerRelations.h"

#include "engines/ProgramTables.h"
#include "engines/postgres/PostgresDialect.h"
#include "engines/postgres/PostgresEngine.h"
#include "jetsql/SqlText.h"

#include <memory>

namespace pellmor::konf {
namespace {

std::string qualifiedName(const ServerRelation& relation)
{
    // Both parts are quoted so that case and special characters in stored names are kept.
    return jetsql::sqlQuotedIdentifier(relation.schema) + '.' + jetsql::sqlQuotedIdentifier(relation.name);
}

// A relation's kind as its owner would call it; pg_class.relkind.
std::string kindWords(const std::string& relkind)
{
    if (relkind == "v")
        return "a view";
    if (relkind == "m")
        return "a materialized view";
    if (relkind == "f")
        return "a foreign table";
    if (relkind == "p")
        return "a partitioned table";
    if (relkind == "S")
        return "a sequence";
    if (relkind == "c")
        return "a composite type";
    // Any other kind is named by its pg_class.relkind letter.
    return "no plain table (kind " + relkind + ")";
}

// "TMP2 of alice", "eableablg1 (schema public, owned by bob)".
std::string relationWords(const ServerRelation& relation, const std::string& owner)
{
    // A scratch table's schema is named after its owner role, so the schema name serves as the
    // owner's.
    if (relation.scratch)
        return relation.written + " of " + relation.schema;
    return relation.written + " (schema " + relation.schema + ", owned by " + owner + ")";
}

// What reading the relation could run: everything a SELECT may call on
// the owner's behalf. A plain table of built-in column types, without row
// security, rules or tables inheriting from it, gives its stored values
// and nothing else.
constexpr const char* kInspection =
    "SELECT c.relkind::text, "
    "CASE WHEN c.relrowsecurity OR EXISTS (SELECT FROM pg_catalog.pg_policy p WHERE p.polrelid = c.oid) "
    "THEN 'yes' ELSE 'no' END, "
    "CASE WHEN c.relhasrules THEN 'yes' ELSE 'no' END, "
    "CASE WHEN c.relhassubclass THEN 'yes' ELSE 'no' END, "
    "(SELECT pg_catalog.string_agg(pg_catalog.format_type(a.atttypid, NULL), ', ' ORDER BY a.attnum) "
    " FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
    " WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
    " AND t.typnamespace <> 'pg_catalog'::pg_catalog.regnamespace), "
    "CASE WHEN r.rolsuper OR r.rolname = current_user THEN 'yes' ELSE 'no' END, "
    "r.rolname::text "
    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_roles r ON r.oid = c.relowner "
    "WHERE c.oid = pg_catalog.to_regclass(";

// Why reading the relation could run what its owner made; empty when it cannot.
std::string inspect(data::Engine& engine, const ServerRelation& relation)
{
    // The query text ends at "to_regclass(", and the quoted qualified name and ")" complete it;
    // to_regclass gives NULL for a missing relation, so then no row comes back.
    const std::unique_ptr<data::Snapshot> found =
        engine.run(kInspection + jetsql::sqlQuoted(qualifiedName(relation)) + ")");
    if (!found || found->rowCount() == 0)
        return {}; // gone: the query fails as it would have
    // Columns as selected: 0 relkind, 1 row security, 2 rules, 3 inheriting tables, 4 the column
    // types outside pg_catalog (NULL when there are none), 5 whether the owner is a superuser or
    // the session's role, 6 the owner's name.
    const auto field = [&found](int column) { return std::string(found->raw(0, column)); };
    // Only a relation that is not scratch can pass on its owner alone; a scratch table goes
    // through every test, even when the session's role owns it.
    const bool trusted = !relation.scratch && field(5) == "yes";
    if (trusted)
        return {};
    const std::string what = relationWords(relation, field(6));
    // The tests run in this order, and only the first that fails is reported.
    if (field(0) != "r")
        return what + " is " + kindWords(field(0));
    if (field(1) == "yes")
        return what + " has row security or a row-security policy";
    if (field(2) == "yes")
        return what + " has a rule";
    if (field(3) == "yes")
        return what + " has tables that inherit from it";
    if (found->type(0, 4) != data::ValueType::Null)
        return what + " has a column of a type that is not the server's own (" + field(4) + ")";
    return {};
}

} // namespace

std::vector<ServerRelation> findServerRelations(data::Engine& engine, const std::vector<std::string>& tables,
                                                const std::string& scratchOwner)
{
    std::vector<ServerRelation> relations;
    for (const std::string& table : tables) {
        ServerRelation relation{table, data::isScratchTable(table), {}, {}};
        if (relation.scratch) {
            // Without a given owner, the schema is the one named by the session's current_user.
            relation.schema = scratchOwner.empty() ? data::firstValue(engine, "SELECT current_user") : scratchOwner;
            relation.name = data::postgresName(table);
        } else {
            // Each operator named with its schema: the session's path may
            // hold a schema whose operators someone else made.
            const std::unique_ptr<data::Snapshot> found = engine.run(
                "SELECT n.nspname, c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                "ON n.oid OPERATOR(pg_catalog.=) c.relnamespace WHERE c.oid OPERATOR(pg_catalog.=) "
                "pg_catalog.to_regclass(" + jetsql::sqlQuoted(data::postgresIdentifier(table)) + ")");
            // When nothing is found, schema stays empty, and lockAndInspect and schemasByName skip
            // the relation.
            if (found && found->rowCount() > 0) {
                relation.schema = std::string(found->raw(0, 0));
                relation.name = std::string(found->raw(0, 1));
            }
        }
        relations.push_back(std::move(relation));
    }
    return relations;
}

std::string lockAndInspect(data::Engine& engine, const std::vector<ServerRelation>& relations)
{
    // Every lock is taken before any inspection, so no relation can be altered or dropped between
    // being judged and being read.
    for (const ServerRelation& relation : relations)
        if (!relation.schema.empty())
            engine.run("LOCK TABLE " + qualifiedName(relation) + " IN ACCESS SHARE MODE");
    for (const ServerRelation& relation : relations) {
        if (relation.schema.empty())
            continue;
        // The first refusal ends the inspection; the locks already taken stay until the unit ends.
        if (std::string refusal = inspect(engine, relation); !refusal.empty())
            return refusal;
    }
    return {};
}

std::map<std::string, std::string> schemasByName(const std::vector<ServerRelation>& relations)
{
    std::map<std::string, std::string> schemas;
    // Keyed by postgresName of the written name; when two relations give the same key, emplace
    // keeps the first schema.
    for (const ServerRelation& relation : relations)
        if (!relation.schema.empty())
            schemas.emplace(data::postgresName(relation.written), relation.schema);
    return schemas;
}

} // namespace pellmor::konf
