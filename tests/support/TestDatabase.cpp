#include "support/TestDatabase.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace pellmor::test {
namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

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

} // namespace

void runSql(const std::filesystem::path& database, const std::string& script)
{
    Handle db = openFile(database);
    char* error = nullptr;
    if (sqlite3_exec(db.get(), script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("test SQL failed: " + message);
    }
}

std::vector<std::vector<std::string>> queryRows(const std::filesystem::path& database,
                                                const std::string& sql)
{
    Handle db = openFile(database);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("test query failed: ") + sqlite3_errmsg(db.get()));
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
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
