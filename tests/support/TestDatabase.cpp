/*
 * Gives tests one way to create, fill and read a database, whether the run uses SQLite files or
 * the PostgreSQL server. A path that starts with "postgresql:" names a server database; anything
 * else is a file. Each public function tests for that prefix through serverDatabaseName. It then
 * either talks to SQLite directly or hands the work to PgServer::fromFixture(). Scripts and
 * queries are written in SQLite's dialect; on the server, serverScript and then serverSql rewrite
 * them, so runSql and queryRows take the same test text on both engines.
 */
#include "support/TestDatabase.h"

#include "support/PgServer.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <stdexcept>

namespace pellmor::test {
namespace {

// Closes through sqlite3_close_v2, so a connection is released when its unique_ptr goes out of
// scope, the throwing paths below included.
struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

// SQLite hands back a connection even when opening fails, so the raw pointer goes into a Handle
// before the check, and the throw still releases it. A missing file is created.
Handle openFile(const std::filesystem::path& database)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(database.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Handle db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open test database " + database.string());
    return db;
}

// Marks a server database in a path: "postgresql:t1" names the database t1.
constexpr std::string_view kServerPrefix = "postgresql:";

std::string replaceAll(std::string text, const std::regex& pattern, const std::string& replacement)
{
    return std::regex_replace(text, pattern, replacement);
}

// A script written for SQLite, as PostgreSQL takes it. SQLite keeps any
// text in a varchar(n) column; so do the server's tables made for a test.
// A scratch table made by a test belongs where the program keeps the user's
// own: in the schema named after the role.
std::string serverScript(std::string script, const std::string& user)
{
    // With the role tester, "CREATE TABLE TMP2 (ANLAGE varchar(20));" becomes "CREATE SCHEMA IF
    // NOT EXISTS "tester";" followed by "CREATE TABLE "tester".TMP2 (ANLAGE varchar);". The word
    // boundaries leave TMP12 or MYTMP1 alone, and $1 keeps the keyword's own case.
    static const std::regex boundedText(R"(\bvarchar\s*\(\s*[0-9]+\s*\))", std::regex::icase);
    static const std::regex scratchTable(R"(\b(TABLE|VIEW|INTO)\s+(TMP[12])\b)", std::regex::icase);
    script = replaceAll(std::move(script), boundedText, "varchar");
    // Without a scratch table no schema is needed, so none is created.
    if (!std::regex_search(script, scratchTable))
        return script;
    const std::string schema = "\"" + user + "\"";
    return "CREATE SCHEMA IF NOT EXISTS " + schema + ";\n"
           + replaceAll(std::move(script), scratchTable, "$1 " + schema + ".$2");
}

// The tests' own SQL, written for SQLite, in PostgreSQL's words.
std::string serverSql(std::string sql)
{
    // Order matters: WITHOUT ROWID must go before rowid becomes ctid, or it would turn into
    // "WITHOUT ctid". For example, printf('%05d', n) becomes lpad(n::text, 5, '0'), and
    // strftime('%d.%m.%Y', ADAT) becomes to_char(ADAT, 'DD.MM.YYYY').
    static const std::regex withoutRowid(R"(\)\s*WITHOUT\s+ROWID)", std::regex::icase);
    static const std::regex rowid(R"(\browid\b)", std::regex::icase);
    static const std::regex groupConcat(R"(\bgroup_concat\(\s*([A-Za-z_][A-Za-z_0-9]*)\s*\))", std::regex::icase);
    static const std::regex groupConcatWith(R"(\bgroup_concat\(\s*([A-Za-z_][A-Za-z_0-9]*)\s*,\s*('[^']*')\s*\))",
                                            std::regex::icase);
    static const std::regex quote(R"(\bquote\()", std::regex::icase);
    static const std::regex zeroPadded(R"(\bprintf\('%0([0-9]+)d',\s*([A-Za-z_][A-Za-z_0-9]*)\))", std::regex::icase);
    static const std::regex germanDate(R"(\bstrftime\('%d\.%m\.%Y',\s*([A-Za-z_][A-Za-z_0-9.]*)\))", std::regex::icase);
    static const std::regex schemaTable(R"(\bSELECT name FROM sqlite_schema WHERE name\s*=\s*'([^']*)')", std::regex::icase);
    // Unlike the other patterns this one is case-sensitive, so only the upper-case name is moved
    // into the pellmor schema.
    static const std::regex history(R"(\bPELLMOR_HISTORY\b)");
    sql = replaceAll(sql, withoutRowid, ")");
    sql = replaceAll(sql, rowid, "ctid");
    sql = replaceAll(sql, history, "pellmor.pellmor_history");
    sql = replaceAll(sql, groupConcat, "string_agg($1::text, ',')");
    sql = replaceAll(sql, groupConcatWith, "string_agg($1::text, $2)");
    sql = replaceAll(sql, quote, "quote_nullable(");
    sql = replaceAll(sql, zeroPadded, "lpad($2::text, $1, '0')");
    sql = replaceAll(sql, germanDate, "to_char($1, 'DD.MM.YYYY')");
    // The name is lowered because the server keeps unquoted names in lower case in pg_class.
    sql = replaceAll(sql, schemaTable, "SELECT relname FROM pg_class WHERE relname = lower('$1')");
    return sql;
}

} // namespace

bool testsRunOnServer()
{
    const char* engine = std::getenv("PELLMOR_TEST_ENGINE");
    // Only this exact lower-case value counts; an unset variable means SQLite.
    return engine && std::string_view(engine) == "postgresql";
}

std::filesystem::path newTestDatabase(const std::filesystem::path& file)
{
    // The file is not created here; SQLite makes it on the first runSql or queryRows.
    if (!testsRunOnServer())
        return file;
    return std::string(kServerPrefix) + PgServer::fromFixture().createDatabase();
}

std::string serverDatabaseName(const std::filesystem::path& database)
{
    const std::string text = database.string();
    // A starts-with test, since rfind from position 0 can only match at the start. The bare prefix
    // yields an empty name and so counts as a file.
    if (text.rfind(kServerPrefix, 0) != 0)
        return {};
    return text.substr(kServerPrefix.size());
}

std::string konfDatabaseSections(const std::filesystem::path& database)
{
    const std::string name = serverDatabaseName(database);
    // For a file, Pfad is ";Data Source=" followed by the path; for the server, it is the
    // fixture's connection string for that database.
    if (name.empty())
        return "[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source=" + database.string() + "\n";
    return "[Provider]\nProvider=PostgreSQL\n[Database]\nPfad=" + PgServer::fromFixture().connectionString(name) + "\n";
}

void runSql(const std::filesystem::path& database, const std::string& script)
{
    if (const std::string name = serverDatabaseName(database); !name.empty()) {
        const PgServer server = PgServer::fromFixture();
        // The script is first adapted to the role's schema and then translated.
        server.exec(name, serverSql(serverScript(script, server.user())));
        return;
    }
    Handle db = openFile(database);
    char* error = nullptr;
    // sqlite3_exec runs each statement of the script in turn. On error, the message is copied into
    // a std::string before sqlite3_free releases it.
    if (sqlite3_exec(db.get(), script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("test SQL failed: " + message);
    }
}

std::vector<std::vector<std::string>> queryRows(const std::filesystem::path& database,
                                                const std::string& sql)
{
    if (const std::string name = serverDatabaseName(database); !name.empty())
        return PgServer::fromFixture().rows(name, serverSql(sql));
    Handle db = openFile(database);
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement of sql is compiled.
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("test query failed: ") + sqlite3_errmsg(db.get()));
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // SQLite turns numbers into their text here; 88 comes back as "88" and 1234.5 as
            // "1234.5".
            const auto* text = sqlite3_column_text(stmt, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "<null>");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::string miniatureSchemaSql()
{
    // Two code tables, four readings of three installations in eableablg1, and an empty
    // EABL_EABLG_EANL. On the server, serverSql drops WITHOUT ROWID.
    return R"SQL(
CREATE TABLE te614 (ABLESART varchar(2) PRIMARY KEY, TEXT40 varchar(40));
INSERT INTO te614 VALUES ('01','Turnusablesung'),('02','Zwischenablesung'),('03','Einzugsablesung');
CREATE TABLE te436 (ISTABLART varchar(2) PRIMARY KEY, TEXT40 varchar(40));
INSERT INTO te436 VALUES ('01','Ablesung durch Ableser'),('02','Kundenselbstablesung');
CREATE TABLE eableablg1 (ANLAGE varchar(10), SPARTE varchar(2), ABLBELNR varchar(12),
  ABLESTYP varchar(2), ABLESART varchar(2), ISTABLART varchar(2), ADAT date,
  V_ZWSTAND decimal(17,3), MASSREAD varchar(2), PRIMARY KEY (ANLAGE, ABLBELNR)) WITHOUT ROWID;
INSERT INTO eableablg1 VALUES
  ('4000000001','01','100000000001','01','01','01','2024-01-15',1234.5,'01'),
  ('4000000001','01','100000000002','02','02','02','2024-07-15',1500.25,'01'),
  ('4000000002','01','100000000003','01','01','01','2024-02-01',88,'01'),
  ('4000000003','02','100000000004','03','03','01','2024-03-01',17.125,'01');
CREATE TABLE EABL_EABLG_EANL (ANLAGE varchar(10));
)SQL";
}

} // namespace pellmor::test
