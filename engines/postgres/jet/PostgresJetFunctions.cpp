#include "engines/postgres/jet/PostgresJetFunctions.h"

#include "engines/DbError.h"
#include "engines/HistoryChain.h"
#include "engines/IgnoredErrors.h"
#include "engines/ProgramTables.h"
#include "PostgresJetSql.h"

#include <array>
#include <span>
#include <string_view>

namespace pellmor::data {
namespace {

// How the SQL is written (the .sql files beside this one, embedded at build
// time, and the overloads generated here), and why:
// - Functions whose body is one expression are SQL functions with a body
//   parsed at creation (RETURN …): the planner inlines them into the query,
//   and their names are bound then, whatever search_path a session sets.
//   Polymorphic ones (IIf, Nz, Switch, Choose, First, Last) must keep a quoted
//   body, which the server allows only there; they call nothing by name.
// - Loops and errors (Val, Format, the date parser, a bad interval) are PL/pgSQL.
//   Its names are looked up at each call, so these set their search_path:
//   a session's own schema first in the path must not stand in for lower().
// - Jet converts its arguments; the server picks a function by the argument's
//   type. So a function taking "any value" has overloads for text, double
//   precision (every number type reaches it by implicit cast) and timestamp
//   (date too). A quoted literal is of unknown type and picks the text one,
//   as in Jet where '2024-03-15' is text that converts.
// - STRICT only where any NULL argument gives NULL; IMMUTABLE unless the clock
//   is read or a value may be refused. A refusal (pellmor._refuse, CByte(300))
//   is STABLE, so that the planner never raises it early for a branch a row
//   does not take; a function calling it is STABLE too and not STRICT, its
//   CASE giving NULL for NULL, for only such a body is inlined into the query.
//   Number-to-text is fixed German, so no session setting changes a result
//   (an index on pellmor.format(…) stays true); where the translation
//   converts by itself (&, CStr), it passes the separator as an argument.
// - Helpers start with "_" and are not Jet names; the translation writes
//   only _sort_key, its key for sorting and telling values apart the way
//   Jet does: text without regard to case, everything else by its value,
//   and _like, for a LIKE pattern with a list or one not written out.
//   (The collation jettext cannot serve there: the server accepts it on text
//   alone, and a crosstab's pivot or headings may be numbers or dates.)

// Any numbers, so that two programs of this kind take the same locks; a
// lock ends with the transaction. This one guards the install; the trail's
// is kPostgresTrailLockKey.
constexpr std::string_view kLockKey = "7206283516744190283";

struct Spread {
    std::string_view name;
    std::string_view final;
};

constexpr std::array<Spread, 4> kSpreads = {{
    {"stdev", "float8_stddev_samp"},
    {"stdevp", "float8_stddev_pop"},
    {"var", "float8_var_samp"},
    {"varp", "float8_var_pop"},
}};

// Drops the comment lines and blank lines that open a statement: a file's
// notes are for its reader, not for the server.
std::string_view withoutNotes(std::string_view statement)
{
    while (!statement.empty() && (statement.front() == '\n' || statement.starts_with("-- "))) {
        const auto end = statement.find('\n');
        statement.remove_prefix(end == std::string_view::npos ? statement.size() : end + 1);
    }
    return statement;
}

// Splits a block at the lines holding only "--".
void appendBlock(std::vector<std::string>& out, std::string_view block)
{
    constexpr std::string_view separator = "\n--\n";
    while (!block.empty()) {
        const auto at = block.find(separator);
        const std::string_view statement = withoutNotes(block.substr(0, at));
        if (statement.find_first_not_of(" \n") != std::string_view::npos)
            out.emplace_back(statement);
        if (at == std::string_view::npos)
            break;
        block.remove_prefix(at + separator.size());
    }
}

// A one-line SQL function that converts its first argument with `convert` and
// calls the function of the same name: Left(12345, 2) is Left('12345', 2).
std::string overload(std::string_view name, std::string_view firstType, std::string_view convert,
                     std::string_view moreParameters, std::string_view moreArguments, std::string_view returns,
                     bool strict = true)
{
    std::string sql = "CREATE OR REPLACE FUNCTION pellmor." + std::string(name) + "(v " + std::string(firstType);
    sql += std::string(moreParameters) + ") RETURNS " + std::string(returns) + " LANGUAGE sql IMMUTABLE ";
    sql += strict ? "STRICT " : "";
    sql += "PARALLEL SAFE RETURN pellmor." + std::string(name) + "(pellmor." + std::string(convert) + "(v)";
    return sql + std::string(moreArguments) + ")";
}

// A Jet function taking one value first, with its further parameters, the
// arguments passing them on, and its result type: an overload for each type
// the value may arrive in.
struct Overload {
    std::string_view name, parameters, arguments, returns;
};

// The text functions read a number or a date as the text Jet makes of it;
// those that must see a NULL argument are not STRICT.
void appendTextOverloads(std::vector<std::string>& out, std::span<const Overload> functions, bool strict = true)
{
    for (const Overload& f : functions)
        for (const std::string_view type : {"double precision", "timestamp"})
            out.push_back(overload(f.name, type, "_text", f.parameters, f.arguments, f.returns, strict));
}

// The number functions read text as a number written with "." (or as none).
void appendNumberOverloads(std::vector<std::string>& out, std::span<const Overload> functions)
{
    for (const Overload& f : functions)
        out.push_back(overload(f.name, "text", "_number", f.parameters, f.arguments, f.returns));
}

std::vector<std::string> buildStatements()
{
    std::vector<std::string> out;
    out.emplace_back("CREATE SCHEMA IF NOT EXISTS pellmor");
    // Every role that may connect may call the functions; creating them stays
    // with the owner.
    out.emplace_back("GRANT USAGE ON SCHEMA pellmor TO PUBLIC");
    out.emplace_back("CREATE COLLATION IF NOT EXISTS pellmor.jettext "
                     "(provider = icu, locale = 'und-u-ks-level2', deterministic = false)");
    appendBlock(out, kHelpersSql);
    appendBlock(out, kLogicSql);

    // Switch(c1, v1, c2, v2, …) for up to 16 pairs; an odd count finds no function.
    for (int pairs = 1; pairs <= 16; ++pairs) {
        std::string parameters;
        std::string body = "SELECT CASE";
        for (int i = 1; i <= pairs; ++i) {
            parameters += (i > 1 ? ", " : "") + std::string("boolean, anycompatible");
            body += " WHEN $" + std::to_string(2 * i - 1) + " THEN $" + std::to_string(2 * i);
        }
        out.push_back("CREATE OR REPLACE FUNCTION pellmor.switch(" + parameters +
                      ") RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ " + body + " END $$");
    }

    appendBlock(out, kTextSql);
    constexpr std::array<Overload, 13> textFunctions = {{
        {"left", ", n double precision", ", n", "text"},
        {"right", ", n double precision", ", n", "text"},
        {"mid", ", s double precision", ", s", "text"},
        {"mid", ", s double precision, l double precision", ", s, l", "text"},
        {"len", "", "", "integer"},
        {"trim", "", "", "text"},
        {"ltrim", "", "", "text"},
        {"rtrim", "", "", "text"},
        {"ucase", "", "", "text"},
        {"lcase", "", "", "text"},
        {"replace", ", f text, r text", ", f, r", "text"},
        {"strreverse", "", "", "text"},
        {"instr", ", f text", ", f", "integer"},
    }};
    appendTextOverloads(out, textFunctions);

    appendBlock(out, kNumbersSql);
    constexpr std::array<Overload, 10> numberFunctions = {{
        {"clng", "", "", "integer"},
        {"cint", "", "", "integer"},
        {"cdbl", "", "", "double precision"},
        {"int", "", "", "double precision"},
        {"fix", "", "", "double precision"},
        {"round", "", "", "double precision"},
        {"round", ", d double precision", ", d", "double precision"},
        {"abs", "", "", "double precision"},
        {"sgn", "", "", "integer"},
        {"sqr", "", "", "double precision"},
    }};
    appendNumberOverloads(out, numberFunctions);

    appendBlock(out, kImplicitConversionsSql);

    appendBlock(out, kDatesSql);
    // The date functions read ISO text ("2024-03-15 06:30:00") and Jet's date
    // serials (days since 1899-12-30) as well as timestamps.
    constexpr std::array<Overload, 8> dateFunctions = {{
        {"year", "", "", "integer"},
        {"month", "", "", "integer"},
        {"day", "", "", "integer"},
        {"hour", "", "", "integer"},
        {"minute", "", "", "integer"},
        {"second", "", "", "integer"},
        {"weekday", "", "", "integer"},
        {"weekday", ", first_day double precision", ", first_day", "integer"},
    }};
    constexpr std::array<std::string_view, 2> otherDateTypes = {"text", "double precision"};
    for (const auto& f : dateFunctions)
        for (const std::string_view type : otherDateTypes)
            out.push_back(overload(f.name, type, "_date", f.parameters, f.arguments, f.returns));
    // The interval comes first in these; a bad interval fails the statement
    // even where the date is NULL, so they are not STRICT.
    for (const std::string_view type : otherDateTypes) {
        const std::string t(type);
        out.push_back("CREATE OR REPLACE FUNCTION pellmor.datepart(i text, v " + t +
                      ") RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                      "RETURN pellmor.datepart(i, pellmor._date(v))");
        out.push_back("CREATE OR REPLACE FUNCTION pellmor.datepart(i text, v " + t +
                      ", first_day double precision) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                      "RETURN pellmor.datepart(i, pellmor._date(v), first_day)");
        out.push_back("CREATE OR REPLACE FUNCTION pellmor.dateadd(i text, n double precision, v " + t +
                      ") RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                      "RETURN pellmor.dateadd(i, n, pellmor._date(v))");
    }
    constexpr std::array<std::string_view, 3> allDateTypes = {"timestamp", "text", "double precision"};
    for (const std::string_view a : allDateTypes)
        for (const std::string_view b : allDateTypes) {
            const std::string head = "CREATE OR REPLACE FUNCTION pellmor.datediff(i text, a " + std::string(a) +
                                     ", b " + std::string(b);
            out.push_back(head + ") RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                                 "RETURN pellmor._diff(pellmor._interval(i), pellmor._date(a), pellmor._date(b), 1)");
            out.push_back(head + ", first_day double precision) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                                 "RETURN pellmor._diff(pellmor._interval(i), pellmor._date(a), pellmor._date(b), "
                                 "pellmor._first_day(first_day))");
        }

    appendBlock(out, kFormatSql);
    appendBlock(out, kCharactersSql);
    appendBlock(out, kConversionsSql);
    appendBlock(out, kMathSql);
    appendBlock(out, kDayNamesSql);
    // As above: these read a number or a date as Jet's text of it. Those
    // that refuse a NULL start or compare must see it, so they are not STRICT.
    constexpr std::array<Overload, 10> moreTextFunctions = {{
        {"instrrev", ", f text", ", f", "integer"},
        {"instrrev", ", f text, s double precision", ", f, s", "integer"},
        {"instrrev", ", f text, s double precision, c double precision", ", f, s, c", "integer"},
        {"replace", ", f text, r text, s double precision", ", f, r, s", "text"},
        {"replace", ", f text, r text, s double precision, n double precision", ", f, r, s, n", "text"},
        {"replace", ", f text, r text, s double precision, n double precision, c double precision", ", f, r, s, n, c",
         "text"},
        {"strconv", ", c double precision", ", c", "text"},
        {"strconv", ", c double precision, l double precision", ", c, l", "text"},
        {"asc", "", "", "integer"},
        {"ascw", "", "", "integer"},
    }};
    appendTextOverloads(out, moreTextFunctions, false);
    // And these read text as a number.
    constexpr std::array<Overload, 15> moreNumberFunctions = {{
        {"cbyte", "", "", "integer"}, {"ccur", "", "", "double precision"}, {"csng", "", "", "double precision"},
        {"cdec", "", "", "double precision"}, {"hex", "", "", "text"}, {"oct", "", "", "text"},
        {"exp", "", "", "double precision"}, {"log", "", "", "double precision"}, {"atn", "", "", "double precision"},
        {"sin", "", "", "double precision"}, {"cos", "", "", "double precision"}, {"tan", "", "", "double precision"},
        {"chr", "", "", "text"}, {"chrw", "", "", "text"}, {"weekdayname", "", "", "text"},
    }};
    appendNumberOverloads(out, moreNumberFunctions);
    appendBlock(out, kAggregatesSql);
    for (const Spread& s : kSpreads) {
        const std::string name(s.name);
        const std::string final(s.final);
        out.push_back("CREATE OR REPLACE AGGREGATE pellmor." + name +
                      "(double precision) (SFUNC = pg_catalog.float8_accum, STYPE = double precision[], "
                      "FINALFUNC = pg_catalog." + final + ", COMBINEFUNC = pg_catalog.float8_combine, "
                      "INITCOND = '{0,0,0}', PARALLEL = SAFE)");
        out.push_back("CREATE OR REPLACE AGGREGATE pellmor." + name +
                      "(text) (SFUNC = pellmor._accumulate, STYPE = double precision[], "
                      "FINALFUNC = pg_catalog." + final + ", COMBINEFUNC = pg_catalog.float8_combine, "
                      "INITCOND = '{0,0,0}', PARALLEL = SAFE)");
    }
    return out;
}

// The canonical text of a hashed column of the new entry (HistoryChain.h).
std::string hashedValue(const HashedColumn& column)
{
    const std::string field = std::string("NEW.") + column.name;
    switch (column.form) {
    case HashedForm::Text:
        return field;
    case HashedForm::Number:
        return field + "::text";
    case HashedForm::Time:
        return historyServerTimeText(field);
    }
    return field;
}

// A column hashed only when it holds a value has no line for NULL.
std::string hashedLine(const HashedColumn& column)
{
    const std::string line = "pellmor._trail_field('" + std::string(column.name) + "', " + hashedValue(column) + ")";
    if (column.hashedWhenNull)
        return line;
    return "CASE WHEN NEW." + std::string(column.name) + " IS NULL THEN '' ELSE " + line + " END";
}

// Each entry gets its ID, the server's clock, the role of the session and
// its place in the chain here, one writer at a time, whatever the desktop
// sent: an auditor may add entries but cannot bypass the trigger of a table
// she does not own. READ COMMITTED is required so that each entry sees the
// newest one committed before it took the lock.
// The first entry of the chain also records itself as the chain's start in
// the settings, which only their owner may change: so the function runs
// with its owner's rights (SECURITY DEFINER). Nobody else may attach it to
// a table (EXECUTE is revoked; firing a trigger needs no EXECUTE), it works
// only on the trail's own table, and its names resolve in pg_catalog and the
// schema pellmor alone, which no auditor can create in: session_user stays
// the role that logged in.
std::string trailTriggerFunction()
{
    std::string input = "'" + std::string(kHistoryChainHeading) + "' || chr(10) || NEW.PREV_SHA256 || chr(10)";
    for (const HashedColumn& column : historyHashedColumns(EngineKind::Postgres))
        input += " || " + hashedLine(column);
    return "CREATE OR REPLACE FUNCTION pellmor._trail_entry() RETURNS trigger LANGUAGE plpgsql "
           "SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$\n"
           "DECLARE last_id bigint; last_hash text;\n"
           "BEGIN\n"
           "  IF TG_RELID <> 'pellmor.pellmor_history'::regclass THEN\n"
           "    RAISE EXCEPTION 'the audit trail''s trigger serves the table pellmor.pellmor_history alone';\n"
           "  END IF;\n"
           "  IF current_setting('transaction_isolation') <> 'read committed' THEN\n"
           "    RAISE EXCEPTION 'an entry of the audit trail is written in a READ COMMITTED transaction, not in %', "
           "current_setting('transaction_isolation');\n"
           "  END IF;\n"
           "  PERFORM pg_advisory_xact_lock(" + std::to_string(kPostgresTrailLockKey) + ");\n"
           "  SELECT h.ID, h.ENTRY_SHA256 INTO last_id, last_hash FROM pellmor.PELLMOR_HISTORY h "
           "ORDER BY h.ID DESC LIMIT 1;\n"
           "  NEW.ID := coalesce(last_id, 0) + 1;\n"
           "  NEW.SERVER_TIME := clock_timestamp();\n"
           "  NEW.DB_ROLE := session_user;\n"
           "  NEW.PREV_SHA256 := coalesce(last_hash, '" + std::string(kHistoryChainStart) + "');\n"
           "  IF last_hash IS NULL THEN\n"
           "    UPDATE " + std::string(kTrailSettingsTable) + " SET CHAIN_START = NEW.ID WHERE CHAIN_START IS NULL;\n"
           "  END IF;\n"
           "  NEW.ENTRY_SHA256 := encode(sha256(convert_to(" + input + ", 'UTF8')), 'hex');\n"
           "  RETURN NEW;\n"
           "END\n"
           "$body$";
}

// The audit trail: one table shared by all auditors, which every role may
// read and add to, but only with the desktop's fields: the server's clock and
// the role are its own, and no auditor may change or delete an entry.
std::vector<std::string> buildTrailStatements()
{
    std::vector<std::string> out;
    out.push_back(historyTableSql(EngineKind::Postgres));
    for (const HistoryColumnAddition& addition : historyColumnAdditions(EngineKind::Postgres))
        out.push_back(addition.statement);
    // The trigger numbers the entries in the chain's order.
    out.emplace_back("ALTER TABLE pellmor.PELLMOR_HISTORY ALTER COLUMN ID DROP IDENTITY IF EXISTS");
    out.emplace_back("CREATE OR REPLACE FUNCTION pellmor._trail_field(name text, v text) RETURNS text "
                     "LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN name || CASE WHEN v IS NULL THEN ':-' "
                     "ELSE ':' || octet_length(convert_to(v, 'UTF8'))::text || ':' || v END || chr(10)");
    out.push_back(trailTriggerFunction());
    out.emplace_back("REVOKE ALL ON FUNCTION pellmor._trail_entry() FROM PUBLIC");
    out.emplace_back("DROP TRIGGER IF EXISTS pellmor_trail_entry ON pellmor.PELLMOR_HISTORY");
    out.emplace_back("CREATE TRIGGER pellmor_trail_entry BEFORE INSERT ON pellmor.PELLMOR_HISTORY "
                     "FOR EACH ROW EXECUTE FUNCTION pellmor._trail_entry()");
    out.emplace_back("REVOKE ALL ON pellmor.PELLMOR_HISTORY FROM PUBLIC");
    out.emplace_back("GRANT SELECT ON pellmor.PELLMOR_HISTORY TO PUBLIC");
    std::string columns;
    for (const std::string& column : historyColumnNames())
        columns += (columns.empty() ? "" : ", ") + column;
    out.push_back("GRANT INSERT (" + columns + ") ON pellmor.PELLMOR_HISTORY TO PUBLIC");
    out.push_back(trailSettingsTableSql());
    out.push_back("ALTER TABLE " + std::string(kTrailSettingsTable) + " ADD COLUMN IF NOT EXISTS CHAIN_START bigint");
    out.push_back("INSERT INTO " + std::string(kTrailSettingsTable) + " DEFAULT VALUES ON CONFLICT DO NOTHING");
    // A trail whose chain began before its start was recorded starts at its
    // first entry with a hash.
    out.push_back(trailChainStartFromEntriesSql(EngineKind::Postgres));
    out.push_back("REVOKE ALL ON " + std::string(kTrailSettingsTable) + " FROM PUBLIC");
    out.push_back("GRANT SELECT ON " + std::string(kTrailSettingsTable) + " TO PUBLIC");
    return out;
}

// A trail table changed by hand must not keep the functions from being
// installed: its statements stand in a savepoint of their own, and a failure
// is logged; the program then works without the trail, which says so.
void installTrail(const PostgresExecute& execute)
{
    execute("SAVEPOINT pellmor_trail");
    try {
        for (const std::string& statement : buildTrailStatements())
            execute(statement);
        execute("RELEASE SAVEPOINT pellmor_trail");
    } catch (const DbError& error) {
        logIgnoredError("make the audit trail's table", error);
        execute("ROLLBACK TO SAVEPOINT pellmor_trail");
    }
}



// The version recorded as the schema's comment: nothing when there is no
// schema, 0 when it has no version.
constexpr std::string_view kVersionQuery =
    "SELECT coalesce(substring(pg_catalog.obj_description(oid, 'pg_namespace') FROM "
    "'^pellmor Jet functions version ([0-9]{1,9})$'), '0') FROM pg_catalog.pg_namespace WHERE nspname = 'pellmor'";


// The checks answer in words: how an engine's execute writes a boolean is its own affair.
bool isYes(const std::optional<std::string>& value) { return value == std::optional<std::string>("yes"); }

// Finds the right the role lacks before anything is tried, so that the
// message names it rather than the first statement that failed.
void checkRights(const PostgresExecute& execute, const std::optional<int>& installed)
{
    if (!installed) {
        if (!isYes(execute("SELECT CASE WHEN pg_catalog.has_database_privilege(pg_catalog.current_database(), "
                           "'CREATE') THEN 'yes' ELSE 'no' END"))) {
            const std::string database = execute("SELECT pg_catalog.current_database()").value_or("?");
            const std::string role = execute("SELECT current_user").value_or("?");
            throw DbError(ErrorKind::Database, 0,
                          "the role may not create the schema pellmor: permission denied for database " + database +
                              " (CREATE). The role " + role +
                              " needs CREATE on the database once, or an administrator connects first with this "
                              "program to install the functions.");
        }
        return;
    }
    // Replacing a function needs its ownership: the schema's owner made them.
    if (!isYes(execute("SELECT CASE WHEN pg_catalog.pg_has_role(nspowner, 'USAGE') THEN 'yes' ELSE 'no' END "
                       "FROM pg_catalog.pg_namespace WHERE nspname = 'pellmor'"))) {
        const std::string owner =
            execute("SELECT nspowner::regrole::text FROM pg_catalog.pg_namespace WHERE nspname = 'pellmor'")
                .value_or("?");
        const std::string role = execute("SELECT current_user").value_or("?");
        throw DbError(ErrorKind::Database, 0,
                      "the role may not upgrade the functions in the schema pellmor from version " +
                          std::to_string(*installed) + " to " + std::to_string(kPostgresJetFunctionsVersion) +
                          ": permission denied for schema pellmor (owned by " + owner + ", not by " + role +
                          "). Its owner connects first with this program to upgrade them.");
    }
}

} // namespace

std::optional<int> installedPostgresJetFunctionsVersion(const PostgresExecute& execute)
{
    const auto text = execute(std::string(kVersionQuery));
    if (!text)
        return std::nullopt;
    return std::stoi(*text);
}

const std::vector<std::string>& postgresJetFunctionStatements()
{
    static const std::vector<std::string> statements = buildStatements();
    return statements;
}

void installPostgresJetFunctions(const PostgresExecute& execute)
{
    // The usual case: current, checked with one read that needs no right.
    const auto seen = installedPostgresJetFunctionsVersion(execute);
    if (seen && *seen >= kPostgresJetFunctionsVersion)
        return;

    // READ COMMITTED whatever the session's default: after the lock, the
    // check must see what another program committed while this one waited.
    execute("BEGIN ISOLATION LEVEL READ COMMITTED");
    try {
        execute("SELECT pg_catalog.pg_advisory_xact_lock(" + std::string(kLockKey) + ")");
        const auto installed = installedPostgresJetFunctionsVersion(execute);
        if (installed && *installed >= kPostgresJetFunctionsVersion) {
            execute("COMMIT");
            return;
        }
        checkRights(execute, installed);
        // The bodies parsed at creation bind their names now: to the
        // server's own functions, whatever the session's search_path holds.
        execute("SET LOCAL search_path = pg_catalog");
        for (const std::string& statement : postgresJetFunctionStatements())
            execute(statement);
        installTrail(execute);
        execute("COMMENT ON SCHEMA pellmor IS 'pellmor Jet functions version " +
                std::to_string(kPostgresJetFunctionsVersion) + "'");
        execute("COMMIT");
    } catch (...) {
        try {
            execute("ROLLBACK");
        } catch (...) {
            // The connection is gone; the server has rolled back by itself.
        }
        throw;
    }
}

} // namespace pellmor::data
