// Builds real SQLite files for tests, independently of the program's engine,
// and reads them back the same way so a test never checks the engine with itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pellmor::test {

// Creates (or extends) the database file and runs the SQL script on it.
void runSql(const std::filesystem::path& database, const std::string& script);

// Rows of a query, each value as SQLite's own text form; null as "<null>".
std::vector<std::vector<std::string>> queryRows(const std::filesystem::path& database,
                                                const std::string& sql);

// The small fixture most tests start from: te614, te436, a data table eableablg1
// with a handful of readings, and the upper-case EABL_EABLG_EANL.
std::string miniatureSchemaSql();

} // namespace pellmor::test
