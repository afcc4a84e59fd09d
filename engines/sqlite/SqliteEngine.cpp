#include "engines/sqlite/SqliteEngine.h"

#include "engines/DbError.h"
#include "engines/sqlite/AccessSignature.h"
#include "engines/sqlite/SqliteDialect.h"
#include "engines/UnknownName.h"
#include "engines/sqlite/SqliteHandles.h"
#include "engines/sqlite/jet/JetFunctions.h"
#include "jetsql/SqlText.h"

#include <algorithm>
#include <sqlite3.h>

#include <charconv>
#include <map>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace pellmor::data {
namespace {

// Turns a failing return code into the one error type of the database layer.
void check(sqlite3* db, int rc, const std::string& sql = {})
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (const std::optional<std::string> unknown = nameBetween(message, "no such column: ", ""))
        message = unknownNameMessage(*unknown);
    throw DbError(kindOfSqliteCode(rc), rc, message, sql);
}

using Statement = SqliteStatement;

Statement prepare(sqlite3* db, const std::string& sql, const char** tail = nullptr)
{
    Statement stmt;
    check(db, prepareSqlite(db, sql, stmt, tail), sql);
    return stmt;
}

// A column's declared type in capitals, empty for an expression's column.
std::string declaredUpper(const char* declared)
{
    std::string upper(declared ? declared : "");
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool declaredAsDate(const std::string& upper)
{
    return upper.find("DATE") != std::string::npos || upper.find("TIME") != std::string::npos;
}

// Decimal columns (decimal(p,s), numeric, currency, money) hold exact
// numbers: shown with all their digits, not as a double's fifteen.
bool declaredAsDecimal(const std::string& upper)
{
    return upper.starts_with("DECIMAL") || upper.starts_with("NUMERIC") || upper.starts_with("CURRENCY")
           || upper.starts_with("MONEY");
}

// Whether the rest of a statement text holds anything but blanks, comments and ";".
bool onlyTrailingNoise(const char* tail)
{
    while (tail && *tail) {
        if (std::isspace(static_cast<unsigned char>(*tail)) || *tail == ';') {
            ++tail;
        } else if (tail[0] == '-' && tail[1] == '-') {
            while (*tail && *tail != '\n')
                ++tail;
        } else if (tail[0] == '/' && tail[1] == '*') {
            const char* end = std::strstr(tail + 2, "*/");
            if (!end)
                return true;
            tail = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

// The declared length of a varchar(n) column, or 0 when it has none. SQLite
// does not enforce such lengths; the scratch tables rely on them being kept.
std::size_t declaredLength(const char* declared)
{
    if (!declared)
        return 0;
    const char* open = std::strchr(declared, '(');
    if (!open || (strncasecmp(declared, "varchar", 7) != 0 && strncasecmp(declared, "char", 4) != 0
                  && strncasecmp(declared, "nvarchar", 8) != 0 && strncasecmp(declared, "character", 9) != 0))
        return 0;
    std::size_t length = 0;
    const char* end = std::strchr(open, ')');
    if (!end || std::from_chars(open + 1, end, length).ec != std::errc())
        return 0;
    return length;
}

std::size_t utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

class SqliteInserter final : public RowInserter {
public:
    SqliteInserter(sqlite3* db, const std::string& table, const std::vector<std::string>& columns)
        : db_(db)
    {
        std::string sql = "INSERT INTO " + jetsql::sqlQuotedIdentifier(table) + " (";
        std::string marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", " : "") + jetsql::sqlQuotedIdentifier(columns[i]);
            marks += i ? ", ?" : "?";
        }
        head_ = sql + ") VALUES ";
        row_ = "(" + marks + ")";
        sql_ = head_ + row_;
        stmt_ = prepare(db, sql_);
        for (const std::string& column : columns) {
            const char* declared = nullptr;
            if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), column.c_str(), &declared, nullptr,
                                              nullptr, nullptr, nullptr)
                != SQLITE_OK)
                declared = nullptr;
            limits_.push_back(declaredLength(declared));
            names_.push_back(column);
        }
    }

    void insert(const std::vector<std::string>& values) override
    {
        for (std::size_t i = 0; i < values.size() && i < limits_.size(); ++i)
            checkLength(i, values[i]);
        sqlite3_reset(stmt_.get());
        for (std::size_t i = 0; i < values.size(); ++i)
            check(db_,
                  sqlite3_bind_text(stmt_.get(), static_cast<int>(i + 1), values[i].data(),
                                    static_cast<int>(values[i].size()), SQLITE_TRANSIENT),
                  sql_);
        check(db_, sqlite3_step(stmt_.get()), sql_);
        sqlite3_reset(stmt_.get());
    }

    void insertRows(const std::vector<std::string_view>& values, int rows) override
    {
        const std::size_t columns = names_.size();
        if (rows <= 0 || values.size() != columns * static_cast<std::size_t>(rows))
            throw DbError(ErrorKind::Other, 0, "The rows do not fit the columns of the insert.", sql_);
        for (std::size_t i = 0; i < values.size(); ++i)
            checkLength(i % columns, values[i]);
        sqlite3_stmt* stmt = rowsStatement(rows);
        sqlite3_reset(stmt);
        for (std::size_t i = 0; i < values.size(); ++i)
            check(db_,
                  // A null pointer would bind NULL, not the empty text.
                  sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].data() ? values[i].data() : "",
                                    static_cast<int>(values[i].size()), SQLITE_STATIC),
                  sql_);
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        check(db_, rc, sql_);
    }

private:
    void checkLength(std::size_t column, std::string_view value) const
    {
        if (column < limits_.size() && limits_[column] && utf8Length(value) > limits_[column])
            throw DbError(ErrorKind::Database, SQLITE_TOOBIG,
                          "The value \"" + std::string(value) + "\" is longer than the "
                              + std::to_string(limits_[column]) + " characters that column " + names_[column]
                              + " holds.",
                          sql_);
    }

    // One statement for a given number of rows, kept for the next call of the
    // same size (a batch of rows is written in runs of one size and one rest).
    sqlite3_stmt* rowsStatement(int rows)
    {
        auto& stmt = rowsStatements_[rows];
        if (!stmt) {
            std::string sql = head_;
            for (int r = 0; r < rows; ++r)
                sql += (r ? "," : "") + row_;
            stmt = prepare(db_, sql);
        }
        return stmt.get();
    }

    sqlite3* db_;
    Statement stmt_;
    std::string head_;
    std::string row_;
    std::string sql_;
    std::map<int, Statement> rowsStatements_;
    std::vector<std::size_t> limits_;
    std::vector<std::string> names_;
};

// SQLite keeps a count of its own memory under a global lock, taken around
// every allocation, a few per row read. Once the process has a second thread
// (the desktop's event threads, the hashing of a result's digest) each of those
// locks is an atomic instruction. Nothing here reads the count, so it is off;
// the setting only takes before SQLite's first use, hence before the first open.
void stopCountingSqliteMemory()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

ErrorKind kindOfSqliteCode(int code)
{
    switch (code & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PERM:
    case SQLITE_READONLY:
        return ErrorKind::InputOutput;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_SCHEMA:
        return ErrorKind::Database;
    default:
        return ErrorKind::Other;
    }
}

SqliteEngine::SqliteEngine(const std::filesystem::path& file)
{
    refuseWhatIsNoDatabaseFile(file);
    stopCountingSqliteMemory();
    SqliteOpened opened = openSqlite(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    db_ = std::move(opened.handle);
    if (!db_) {
        std::string reason = opened.reason;
        // A konf.ini from Windows may still name the Access file it used there.
        if (hasAccessFileName(file))
            reason += ". " + accessImportHint(file);
        failOpen(file, opened.code, reason);
    }
    sqlite3_extended_result_codes(db_.get(), 1);
    // Several auditors may work on one file: every statement, the first read
    // of the schema included, waits a few seconds for another's lock.
    sqlite3_busy_timeout(db_.get(), kLockWaitMs);
    // The translated Jet SQL calls Jet's functions and compares with its collation.
    jet::registerJetFunctions(db_.get());
    dialect_ = std::make_unique<SqliteDialect>(
        [this](const std::string& table, const std::string& column) { return declaredKind(table, column); });
    // SQLite opens lazily: reading the schema here turns a file that is not a
    // database into a failure of the open rather than of the first query.
    if (sqlite3_exec(db_.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK)
        failOpen(file, sqlite3_extended_errcode(db_.get()), sqlite3_errmsg(db_.get()));
    // The check and the cross tab rewrite their scratch tables in this file: a
    // file (or folder) the user may not write fails now, not at the first check.
    if (const auto refused = writeRefusal())
        failOpen(file, refused->first, "the file cannot be written: " + refused->second);
}

void SqliteEngine::refuseWhatIsNoDatabaseFile(const std::filesystem::path& file)
{
    const std::string name = file.string();
    if (name == ":memory:" || name.empty() || strncasecmp(name.c_str(), "file:", 5) == 0)
        throw DbError(ErrorKind::Database, SQLITE_NOTADB, "\"" + name + "\" is not a database file.");
    if (isAccessDatabaseFile(file))
        throw DbError(ErrorKind::Database, SQLITE_NOTADB, "Cannot open " + name + ": " + accessImportHint(file));
    std::error_code error;
    // SQLite would take an empty file for a new, empty database.
    if (std::filesystem::is_regular_file(file, error) && std::filesystem::file_size(file, error) == 0 && !error)
        throw DbError(ErrorKind::Database, SQLITE_NOTADB, "Cannot open " + name + ": the file is empty, not a database.");
}

std::optional<std::pair<int, std::string>> SqliteEngine::writeRefusal()
{
    // A real write that changes nothing: the header's user version set to the
    // value it has, inside a unit that is rolled back. It needs the file and
    // the folder (for the journal) to be writable.
    if (sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::pair(sqlite3_extended_errcode(db_.get()), std::string(sqlite3_errmsg(db_.get())));
    int version = 0;
    bool ok = sqlite3_exec(
                  db_.get(), "PRAGMA user_version",
                  [](void* out, int, char** values, char**) {
                      *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
                      return 0;
                  },
                  &version, nullptr)
              == SQLITE_OK;
    ok = ok
         && sqlite3_exec(db_.get(), ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr, nullptr)
                == SQLITE_OK;
    const int code = sqlite3_extended_errcode(db_.get());
    const std::string reason = sqlite3_errmsg(db_.get());
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (ok)
        return std::nullopt;
    return std::pair(code, reason);
}

[[noreturn]] void SqliteEngine::failOpen(const std::filesystem::path& file, int code, const std::string& reason)
{
    db_.reset();
    throw DbError(kindOfSqliteCode(code), code, "Cannot open " + file.string() + ": " + reason);
}

SqliteEngine::~SqliteEngine() = default;

void SqliteEngine::limitStatementTime(int seconds)
{
    statementSeconds_ = std::max(seconds, 0);
    if (statementSeconds_ == 0) {
        sqlite3_progress_handler(db_.get(), 0, nullptr, nullptr);
        return;
    }
    // Asked every few thousand steps of the virtual machine: often enough to
    // stop within a blink of the deadline, rarely enough to cost nothing.
    sqlite3_progress_handler(
        db_.get(), 4096,
        [](void* engine) -> int {
            return std::chrono::steady_clock::now() > static_cast<SqliteEngine*>(engine)->deadline_ ? 1 : 0;
        },
        this);
}

std::unique_ptr<Snapshot> SqliteEngine::run(const std::string& sql, int rowLimit)
{
    return runWithinLimit(sql, rowLimit, nullptr);
}

std::unique_ptr<Snapshot> SqliteEngine::runWithValues(const std::string& sql,
                                                     const std::vector<std::optional<std::string>>& values)
{
    return runWithinLimit(sql, -1, &values);
}

std::unique_ptr<Snapshot> SqliteEngine::runWithinLimit(const std::string& sql, int rowLimit,
                                                       const std::vector<std::optional<std::string>>* values)
{
    if (statementSeconds_ == 0)
        return runStatement(sql, rowLimit, values);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(statementSeconds_);
    try {
        return runStatement(sql, rowLimit, values);
    } catch (const DbError& error) {
        if (error.engineCode() != SQLITE_INTERRUPT)
            throw;
        throw DbError(ErrorKind::Database, SQLITE_INTERRUPT,
                      "The statement was stopped: it ran longer than " + std::to_string(statementSeconds_)
                          + " seconds.",
                      sql);
    }
}

namespace {

// SQLite numbers the parameters in the order they first appear; $1 is a
// name to it, so each value is bound by its name. Text goes with its length,
// so a NUL byte inside it stays.
void bindValues(sqlite3* db, sqlite3_stmt* s, const std::vector<std::optional<std::string>>& values,
                const std::string& sql)
{
    if (sqlite3_bind_parameter_count(s) != static_cast<int>(values.size()))
        throw DbError(ErrorKind::Other, SQLITE_RANGE,
                      "The statement has " + std::to_string(sqlite3_bind_parameter_count(s)) + " parameters, but "
                          + std::to_string(values.size()) + " values were given.",
                      sql);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string name = "$" + std::to_string(i + 1);
        const int at = sqlite3_bind_parameter_index(s, name.c_str());
        if (at == 0)
            throw DbError(ErrorKind::Other, SQLITE_RANGE, "The statement has no parameter " + name + ".", sql);
        const std::optional<std::string>& value = values[i];
        check(db,
              value ? sqlite3_bind_text64(s, at, value->data(), value->size(), SQLITE_TRANSIENT, SQLITE_UTF8)
                    : sqlite3_bind_null(s, at),
              sql);
    }
}

} // namespace

std::unique_ptr<Snapshot> SqliteEngine::runStatement(const std::string& sql, int rowLimit,
                                                     const std::vector<std::optional<std::string>>* values)
{
    const char* tail = nullptr;
    Statement stmt = prepare(db_.get(), sql, &tail);
    if (!stmt)
        throw DbError(ErrorKind::Database, SQLITE_ERROR, "The statement is empty.", sql);
    if (!onlyTrailingNoise(tail))
        throw DbError(ErrorKind::Database, SQLITE_ERROR, "Only one statement can be run at a time.", sql);
    sqlite3_stmt* s = stmt.get();
    if (values)
        bindValues(db_.get(), s, *values, sql);
    const int columns = sqlite3_column_count(s);
    if (columns == 0) {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
        check(db_.get(), rc, sql);
        return nullptr;
    }
    std::vector<Snapshot::Column> layout;
    for (int c = 0; c < columns; ++c) {
        const std::string declared = declaredUpper(sqlite3_column_decltype(s, c));
        layout.push_back({sqlite3_column_name(s, c), declaredAsDate(declared), declaredAsDecimal(declared)});
    }
    auto snapshot = std::make_unique<Snapshot>(std::move(layout));
    char number[32];
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (rowLimit >= 0 && snapshot->rowCount() >= rowLimit) {
            snapshot->skipRow();
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL:
                snapshot->addValue(ValueType::Null, {});
                break;
            case SQLITE_INTEGER: {
                const auto end = std::to_chars(number, number + sizeof number, sqlite3_column_int64(s, c)).ptr;
                snapshot->addValue(ValueType::Integer, {number, static_cast<std::size_t>(end - number)});
                break;
            }
            case SQLITE_FLOAT: {
                // The shortest text that reads back as the same double.
                const auto end = std::to_chars(number, number + sizeof number, sqlite3_column_double(s, c)).ptr;
                snapshot->addValue(ValueType::Real, {number, static_cast<std::size_t>(end - number)});
                break;
            }
            case SQLITE_BLOB: {
                const void* blob = sqlite3_column_blob(s, c);
                snapshot->addValue(ValueType::Blob, {static_cast<const char*>(blob),
                                                     static_cast<std::size_t>(sqlite3_column_bytes(s, c))});
                break;
            }
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                snapshot->addValue(ValueType::Text,
                                   {text, static_cast<std::size_t>(sqlite3_column_bytes(s, c))});
                break;
            }
            }
        }
        snapshot->endRow();
    }
    check(db_.get(), rc, sql);
    snapshot->finish();
    return snapshot;
}

std::vector<std::string> SqliteEngine::tableNames()
{
    const std::string sql = "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') "
                            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid";
    Statement stmt = prepare(db_.get(), sql);
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    check(db_.get(), rc, sql);
    return names;
}

bool SqliteEngine::declaresDate(const std::string& table, const std::string& column)
{
    return declaredKind(table, column) == jetsql::ValueKind::Date;
}

jetsql::ValueKind SqliteEngine::declaredKind(const std::string& table, const std::string& column) const
{
    const char* declared = nullptr;
    // An unknown table or column is an answer here, not a failure.
    if (sqlite3_table_column_metadata(db_.get(), nullptr, table.c_str(), column.c_str(), &declared, nullptr,
                                      nullptr, nullptr, nullptr) != SQLITE_OK)
        return jetsql::ValueKind::Unknown;
    const std::string upper = declaredUpper(declared);
    if (declaredAsDate(upper))
        return jetsql::ValueKind::Date;
    // SQLite's own rules of affinity, in their order: a column without a
    // type (or BLOB) keeps whatever it is given.
    const auto has = [&upper](const char* part) { return upper.find(part) != std::string::npos; };
    if (has("INT"))
        return jetsql::ValueKind::Number;
    if (has("CHAR") || has("CLOB") || has("TEXT"))
        return jetsql::ValueKind::Text;
    if (upper.empty() || has("BLOB"))
        return jetsql::ValueKind::Unknown;
    return jetsql::ValueKind::Number;
}

std::unique_ptr<RowInserter> SqliteEngine::prepareInsert(const std::string& table,
                                                         const std::vector<std::string>& columns)
{
    return std::make_unique<SqliteInserter>(db_.get(), table, columns);
}

void SqliteEngine::execute(const char* sql)
{
    check(db_.get(), sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), sql);
}

void SqliteEngine::beginBatch() { execute("BEGIN"); }
void SqliteEngine::commitBatch() { execute("COMMIT"); }

void SqliteEngine::rollbackBatch()
{
    if (inBatch())
        execute("ROLLBACK");
}

bool SqliteEngine::inBatch() const { return sqlite3_get_autocommit(db_.get()) == 0; }

const jetsql::SqlDialect& SqliteEngine::dialect() const { return *dialect_; }

} // namespace pellmor::data
