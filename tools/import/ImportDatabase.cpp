/*
 * Writes imported tables into an SQLite database inside one transaction that the constructor opens
 * and that either commit ends or the destructor rolls back. write refuses a name held by a view or
 * index, drops and re-creates the table from the source's columns, and inserts each row through
 * one prepared statement. When a decimal value's digits need it, keepExactDigits adds an "(exact)"
 * text column beside that decimal column. After the rows, the table may be rebuilt keyed and
 * ordered by a cluster key, and an index may be added. Every failure throws ImportError naming the
 * database or source file, the table and the row, and a database the constructor created is
 * removed unless the import was committed.
 */
#include "tools/import/ImportDatabase.h"

#include "engines/sqlite/AccessSignature.h"
#include "jetsql/SqlText.h"
#include "tools/import/StoredDecimal.h"
#include "tools/import/TableLayoutRule.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace pellmor::importing {
namespace {

// Passed to sqlite3_busy_timeout: a lock held by another connection is retried for up to five
// seconds before a statement fails as busy.
constexpr int kLockWaitMs = 5000;

// The engine's reason, with the system's where there is one: "disk I/O error"
// alone does not say that the disk is full.
std::string reasonOf(sqlite3* db)
{
    // Masking the extended code with 0xFF gives its primary code, so every I/O error subcode
    // counts as SQLITE_IOERR; only those get the system's errno text or, when errno is 0, the
    // disk-full hint.
    std::string reason = sqlite3_errmsg(db);
    if ((sqlite3_extended_errcode(db) & 0xFF) != SQLITE_IOERR)
        return reason;
    if (const int error = sqlite3_system_errno(db); error != 0)
        return reason + " (" + std::strerror(error) + ")";
    return reason + " (is the disk full?)";
}
// The progress callback fires at rows 8192, 16384 and so on, and once more with the total after
// the last row.
constexpr std::int64_t kProgressEvery = 8192;

using Statement = data::SqliteStatement;

std::string quoted(const std::string& name) { return pellmor::jetsql::sqlQuotedIdentifier(name); }

// Binds one value in the form its column's type gives it. A decimal more
// exact than its number gives its digits back in exactDigits.
int bindValue(sqlite3_stmt* stmt, int index, const ImportColumn& column, const std::optional<std::string>& value,
              std::optional<std::string>& exactDigits)
{
    // A missing value becomes SQL NULL whatever the column's type; an empty string is not missing
    // and goes through the type's parsing.
    if (!value)
        return sqlite3_bind_null(stmt, index);
    const std::string& text = *value;
    switch (column.type) {
    case ColumnType::Decimal:
        // The number is bound as an integer when storedDecimal gives a whole one and as a double
        // otherwise; exactDigits takes whatever storedDecimal returned beside it, for write to
        // store after the step.
        if (const std::optional<StoredDecimal> stored = storedDecimal(text)) {
            exactDigits = stored->exactDigits;
            if (const auto* whole = std::get_if<std::int64_t>(&stored->number))
                return sqlite3_bind_int64(stmt, index, *whole);
            return sqlite3_bind_double(stmt, index, std::get<double>(stored->number));
        }
        break; // not a number after all: kept as the text it is
    case ColumnType::Integer:
    case ColumnType::Boolean: {
        std::int64_t number = 0;
        // The whole text must be consumed: "42" binds 42, while "42x", "", "+5" and a number
        // beyond 64 bits (out of range) fall through to text.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size())
            return sqlite3_bind_int64(stmt, index, number);
        break; // not a whole number after all: kept as the text it is
    }
    case ColumnType::Real: {
        // The empty check matters: strtod on "" leaves end at the start, which equals the end of
        // an empty string, so without it "" would bind 0.0.
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        if (!text.empty() && end == text.c_str() + text.size())
            return sqlite3_bind_double(stmt, index, number);
        break;
    }
    case ColumnType::Binary:
        // SQLITE_STATIC means SQLite does not copy the bytes; write's callback steps the statement
        // and clears the bindings before the row's strings go away.
        return sqlite3_bind_blob64(stmt, index, text.data(), text.size(), SQLITE_STATIC);
    default:
        break;
    }
    // Text, Date and DateTime values, and values of numeric columns that failed to parse, are all
    // bound as UTF-8 text.
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// "ANLAGE" varchar(10) NOT NULL, "ADAT" datetime, …
std::string columnDefinitions(const std::vector<ImportColumn>& columns)
{
    std::string definitions;
    for (const ImportColumn& column : columns)
        definitions += (definitions.empty() ? "" : ", ") + quoted(column.name) + " " + declaredType(column)
                       + (column.notNull ? " NOT NULL" : "");
    return definitions;
}

} // namespace

// A Text column of length 12 becomes "varchar(12)", one of length 0 "text"; a Decimal of precision
// 10 and scale 2 becomes "decimal(10,2)". The final "text" covers a value outside the enum.
std::string declaredType(const ImportColumn& column)
{
    switch (column.type) {
    case ColumnType::Text:
        return column.length > 0 ? "varchar(" + std::to_string(column.length) + ")" : "text";
    case ColumnType::Integer:
        return "integer";
    case ColumnType::Real:
        return "double";
    case ColumnType::Decimal:
        // Numeric affinity: the values are numbers (StoredDecimal.h).
        return column.precision > 0
                   ? "decimal(" + std::to_string(column.precision) + "," + std::to_string(column.scale) + ")"
                   : "decimal";
    case ColumnType::Date:
        return "date";
    case ColumnType::DateTime:
        return "datetime";
    case ColumnType::Boolean:
        return "boolean";
    case ColumnType::Binary:
        return "blob";
    }
    return "text";
}

ImportDatabase::ImportDatabase(const std::filesystem::path& database)
    : path_(database)
{
    const std::string name = path_.string();
    std::error_code error;
    // Recorded before opening, since opening creates the file; it decides whether a failed import
    // deletes the file.
    created_ = !std::filesystem::exists(path_, error);
    // Only an existing file can be an Access file; a new one is created empty by the open below.
    if (!created_ && data::isAccessDatabaseFile(path_))
        throw ImportError(name, "", 0, "this is an Access file, not the program's database: import it into a database of its own");
    data::SqliteOpened opened = data::openSqlite(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    if (!opened.handle)
        throw ImportError(name, "", 0, opened.reason);
    db_ = std::move(opened.handle);
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), kLockWaitMs);
    // A larger page cache speeds up building the index of millions of rows;
    // it stays well inside the import's memory budget.
    sqlite3_exec(db_.get(), "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    try {
        // The write lock first: another auditor's lock is waited for once.
        execute("BEGIN IMMEDIATE", "");
        // Reading the schema makes SQLite read the file's header, so a file that is no SQLite
        // database fails here, in the constructor, rather than at the first table.
        execute("SELECT count(*) FROM sqlite_schema", "");
    } catch (...) {
        // The handle is closed before the file is removed, and only a file this constructor
        // created is removed.
        db_.reset();
        if (created_)
            std::filesystem::remove(path_, error);
        throw;
    }
}

ImportDatabase::~ImportDatabase()
{
    // The constructor leaves db_ empty only when it throws, and then this destructor does not run.
    if (!db_)
        return;
    // Undoes every table written since BEGIN IMMEDIATE, including the drops of tables that existed
    // before.
    if (!committed_)
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    db_.reset();
    if (!committed_ && created_) {
        // The database did not exist before the import: it does not after a failed one.
        std::error_code error;
        std::filesystem::remove(path_, error);
        // The rollback journal sits beside the database as its path plus "-journal" and goes with
        // it.
        std::filesystem::remove(path_.string() + "-journal", error);
    }
}

void ImportDatabase::execute(const std::string& sql, const std::string& table)
{
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // sqlite3_exec's own message is used unless it is missing or the error is an I/O error; in
        // those cases reasonOf adds the system's reason or the disk-full hint.
        const std::string reason = message && (sqlite3_extended_errcode(db_.get()) & 0xFF) != SQLITE_IOERR ? message : reasonOf(db_.get());
        sqlite3_free(message);
        // Row 0: the failure belongs to no data row.
        throw ImportError(path_.string(), table, 0, reason);
    }
}

TableWritten ImportDatabase::write(TableSource& source, const std::string& sourceFile, Layout layout,
                                   const RowProgress& progress)
{
    const std::string& table = source.tableName();
    const std::vector<ImportColumn>& columns = source.columns();
    if (table.empty())
        throw ImportError(sourceFile, table, 0, "the table has no name");
    if (columns.empty())
        throw ImportError(sourceFile, table, 0, "the table has no columns");

    {
        Statement kind;
        // Matched without case, as SQLite matches names: a view "Kunden" blocks a table "KUNDEN".
        // An existing table of that name is not refused here; it is dropped below.
        data::prepareSqlite(db_.get(), "SELECT type FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE", kind);
        sqlite3_stmt* raw = kind.get();
        sqlite3_bind_text(raw, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(raw) == SQLITE_ROW
            && strcasecmp(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)), "table") != 0)
            throw ImportError(sourceFile, table, 0,
                              "the database has a view or index of that name, which an import does not replace");
    }

    // The columns named: a column of exact digits may be added as rows come in.
    std::string names;
    for (const ImportColumn& column : columns)
        names += (names.empty() ? "" : ",") + quoted(column.name);
    std::string insert = "INSERT INTO " + quoted(table) + " (" + names + ") VALUES (";
    // Three columns give "VALUES (?,?,?", and the closing parenthesis is added at prepare time.
    for (std::size_t i = 0; i < columns.size(); ++i)
        insert += i ? ",?" : "?";
    // The drop is inside the import's transaction, so a failed import brings the old table back.
    execute("DROP TABLE IF EXISTS " + quoted(table), table);
    execute("CREATE TABLE " + quoted(table) + " (" + columnDefinitions(columns) + ")", table);

    Statement statement;
    // Prepared only after CREATE TABLE, since the statement must find the new table.
    if (data::prepareSqlite(db_.get(), insert + ")", statement) != SQLITE_OK)
        throw ImportError(path_.string(), table, 0, sqlite3_errmsg(db_.get()));
    sqlite3_stmt* raw = statement.get();

    TableWritten written;
    written.name = table;
    std::vector<std::optional<std::string>> exactDigits(columns.size());
    source.readRows([&](const Row& row) {
        // Data rows count from 1 within this table; the number appears in error messages and in
        // the progress callback.
        const std::int64_t number = written.rows + 1;
        // The binding loop indexes columns by the row's positions, so this check must come before
        // it.
        requireOneValuePerColumn(row, columns, sourceFile, table, number);
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Cleared for each row so that an earlier row's digits are not written again for this
            // one.
            exactDigits[i].reset();
            bindValue(raw, static_cast<int>(i + 1), columns[i], row[i], exactDigits[i]);
        }
        const int rc = sqlite3_step(raw);
        // Reset and clear_bindings come before rc is checked, so the statement is reusable and
        // holds no pointers into this row's strings.
        sqlite3_reset(raw);
        sqlite3_clear_bindings(raw);
        if (rc != SQLITE_DONE)
            throw ImportError(sourceFile, table, number, reasonOf(db_.get()));
        // Runs after the step, because keepExactDigits finds the row by the last inserted rowid.
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (exactDigits[i])
                keepExactDigits(written, table, columns[i].name, *exactDigits[i], number);
        // Counted only once the row and its exact digits are stored, so a failure names the
        // failing row and rows holds only stored ones.
        written.rows = number;
        if (progress && number % kProgressEvery == 0)
            progress(number);
    });
    // A total that is a multiple of 8192 is reported twice; an empty table still reports 0.
    if (progress)
        progress(written.rows);
    // Finalized before clustering drops the table this statement inserts into.
    statement.reset();

    if (layout == Layout::Clustered) {
        // An empty note means the table was rebuilt clustered; a non-empty one gives the reason,
        // and the table stays as inserted.
        written.note = clusterOrSayWhyNot(table, columns, written.exactColumns);
        written.clustered = written.note.empty();
    }
    if (const std::string index = checkIndexStatement(table, quoted(table), columns, quoted); !index.empty()) {
        execute(index, table);
        written.indexed = true;
    }
    return written;
}

void ImportDatabase::keepExactDigits(TableWritten& written, const std::string& table, const std::string& column,
                                     const std::string& digits, std::int64_t row)
{
    // A column "BETRAG" gets "BETRAG (exact)" beside it.
    const std::string exactColumn = column + " (exact)";
    // The column is added on the first value that needs it, so earlier rows hold NULL there; later
    // calls find the name and only update.
    if (std::find(written.exactColumns.begin(), written.exactColumns.end(), exactColumn) == written.exactColumns.end()) {
        execute("ALTER TABLE " + quoted(table) + " ADD COLUMN " + quoted(exactColumn) + " text", table);
        written.exactColumns.push_back(exactColumn);
    }
    Statement update;
    // Prepared anew for each value that needs exact digits.
    if (data::prepareSqlite(db_.get(), "UPDATE " + quoted(table) + " SET " + quoted(exactColumn) + " = ?1 WHERE rowid = ?2",
                            update) != SQLITE_OK)
        throw ImportError(path_.string(), table, row, sqlite3_errmsg(db_.get()));
    sqlite3_bind_text64(update.get(), 1, digits.data(), digits.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    // An UPDATE does not change sqlite3_last_insert_rowid, so every exact column of one row
    // updates the row write just inserted.
    sqlite3_bind_int64(update.get(), 2, sqlite3_last_insert_rowid(db_.get()));
    if (sqlite3_step(update.get()) != SQLITE_DONE)
        throw ImportError(path_.string(), table, row, reasonOf(db_.get()));
}

std::string ImportDatabase::clusterOrSayWhyNot(const std::string& table, const std::vector<ImportColumn>& columns,
                                               const std::vector<std::string>& exactColumns)
{
    const std::string t = quoted(table);
    // The callback runs one query for clusterKey and returns its first row, with NULL as nullopt,
    // or an empty vector when there is no row.
    const ClusterKey clusterBy = clusterKey(t, columns, quoted, [&](const std::string& sql) {
        Statement statement;
        if (data::prepareSqlite(db_.get(), sql, statement) != SQLITE_OK)
            throw ImportError(path_.string(), table, 0, sqlite3_errmsg(db_.get()));
        sqlite3_stmt* raw = statement.get();
        std::vector<std::optional<std::string>> row;
        if (sqlite3_step(raw) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(raw); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
                row.push_back(text ? std::optional<std::string>(text) : std::nullopt);
            }
        return row;
    });
    // With a refusal, the table is left exactly as inserted.
    if (!clusterBy.refusal.empty())
        return clusterBy.refusal;
    const std::string& key = clusterBy.columnsSql;

    // The staging table repeats the definitions and appends the exact columns in the order ALTER
    // TABLE added them, so SELECT * lines up column for column. WITHOUT ROWID stores the rows in
    // key order.
    const std::string staging = quoted(table + " (clustered)");
    std::string exact;
    for (const std::string& column : exactColumns)
        exact += ", " + quoted(column) + " text";
    execute("CREATE TABLE " + staging + " (" + columnDefinitions(columns) + exact + ", PRIMARY KEY (" + key
                + ")) WITHOUT ROWID",
            table);
    // Two rows with the same key make this INSERT fail on the primary key, and the import then
    // fails as a whole.
    execute("INSERT INTO " + staging + " SELECT * FROM " + t + " ORDER BY " + key, table);
    execute("DROP TABLE " + t, table);
    // Views that read the table would make a checked rename fail while the
    // table is away; the legacy rename leaves them alone.
    execute("PRAGMA legacy_alter_table = ON", table);
    execute("ALTER TABLE " + staging + " RENAME TO " + t, table);
    execute("PRAGMA legacy_alter_table = OFF", table);
    return {};
}

void ImportDatabase::commit()
{
    // committed_ is set only after COMMIT succeeds; if COMMIT throws, the destructor rolls back
    // and removes a created database.
    execute("COMMIT", "");
    committed_ = true;
}

} // namespace pellmor::importing
