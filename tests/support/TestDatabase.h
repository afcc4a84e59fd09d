// Builds real databases for tests, independently of the program's engine,
// and reads them back the same way so a test never checks the engine with
// itself: SQLite files, or databases on the PostgreSQL server of the test run.
//
// The tests of the windows run on either engine: on SQLite by default, on
// the server when PELLMOR_TEST_ENGINE=postgresql (CTest registers each such
// test a second time that way). A database on the server is named by a path
// of the form "postgresql:NAME"; the functions below take either kind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pellmor::test {

// Whether this run's tests of the windows use the PostgreSQL server.
bool testsRunOnServer();

// A new database for a test: the file, or on the server a new database.
std::filesystem::path newTestDatabase(const std::filesystem::path& file);

// The database's name on the server, or empty for a file.
std::string serverDatabaseName(const std::filesystem::path& database);

// The konf.ini sections that name the database for the program.
std::string konfDatabaseSections(const std::filesystem::path& database);

// Creates (or extends) the database and runs the SQL script on it. On the
// server, SQLite's "WITHOUT ROWID" is left out.
void runSql(const std::filesystem::path& database, const std::string& script);

// Rows of a query, each value as the engine's own text form; null as "<null>".
// On the server a few of SQLite's words are put in PostgreSQL's: rowid (as
// the order rows were written in), group_concat and quote.
std::vector<std::vector<std::string>> queryRows(const std::filesystem::path& database,
                                                const std::string& sql);

// The small fixture most tests start from: te614, te436, a data table eableablg1
// with a handful of readings, and the upper-case EABL_EABLG_EANL.
std::string miniatureSchemaSql();

} // namespace pellmor::test
