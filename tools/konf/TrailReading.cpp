/*
 * Reads the audit trail table through a data::Engine into a Trail, an in-memory copy holding
 * upper-cased column names and each cell as raw text, or nullopt for NULL. readTrail and
 * readTrailEntry share one SELECT from trailSelect. On a server that SELECT adds SERVER_UTC_TIME,
 * which is how a Trail later tells where it came from. runRequired turns an engine that gives no
 * rows into a DbError. where and whereFrom filter an existing Trail without touching the database.
 * trailExists and readChainStart each answer with a single-value query.
 */
#include "TrailReading.h"

#include "engines/DbError.h"
#include "engines/ProgramTables.h"
#include "engines/Snapshot.h"
#include "trail/HistoryTrail.h"

#include <QString>

#include <algorithm>
#include <string_view>

namespace pellmor::konf {
namespace {

// Only Postgres counts as a server; every other kind is treated as the database file.
bool onServer(const data::Engine& engine) { return engine.kind() == data::EngineKind::Postgres; }

std::string trailTable(const data::Engine& engine) { return data::historyTableName(engine.kind()); }

// A null snapshot becomes a DbError carrying the SQL, so callers always get rows.
std::unique_ptr<data::Snapshot> runRequired(data::Engine& engine, const std::string& sql)
{
    std::unique_ptr<data::Snapshot> rows = engine.run(sql);
    if (!rows)
        throw data::DbError(data::ErrorKind::Other, 0, "the engine gave no rows for a query of the audit trail", sql);
    return rows;
}

} // namespace

Trail::Trail(const data::Snapshot& rows)
{
    for (const data::Snapshot::Column& column : rows.columns())
        columns_.push_back(QString::fromStdString(column.name).toUpper().toStdString());
    for (int row = 0; row < rows.rowCount(); ++row) {
        std::vector<std::optional<std::string>>& values = rows_.emplace_back();
        for (int column = 0; column < rows.columnCount(); ++column) {
            // NULL stays apart from empty text: nullopt versus "".
            if (rows.type(row, column) == data::ValueType::Null)
                values.emplace_back();
            else
                values.emplace_back(std::string(rows.raw(row, column)));
        }
    }
}

bool Trail::hasColumn(const std::string& column) const
{
    return std::find(columns_.begin(), columns_.end(), column) != columns_.end();
}

// The first column with that exact name wins. An unknown column gives nullopt, the same as NULL.
// row must be below size().
std::optional<std::string> Trail::value(std::size_t row, const std::string& column) const
{
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c] == column)
            return rows_[row][c];
    return std::nullopt;
}

Trail Trail::where(const std::string& column, const std::string& text) const
{
    Trail kept;
    kept.columns_ = columns_;
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (value(row, column) == text)
            kept.rows_.push_back(rows_[row]);
    return kept;
}

Trail Trail::whereFrom(const std::string& column, const std::string& text) const
{
    Trail kept;
    kept.columns_ = columns_;
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (const std::optional<std::string> held = value(row, column); held && *held >= text)
            kept.rows_.push_back(rows_[row]);
    return kept;
}

bool trailExists(data::Engine& engine)
{
    // to_regclass gives NULL for a missing table where a query of it would
    // fail; the server's search path plays no part, the schema is named.
    const std::string sql = onServer(engine)
                                ? "SELECT to_regclass('pellmor.pellmor_history') IS NOT NULL"
                                : "SELECT count(*) > 0 FROM sqlite_master WHERE type = 'table' AND "
                                  "lower(name) = 'pellmor_history'";
    const std::unique_ptr<data::Snapshot> rows = runRequired(engine, sql);
    // Anything other than exactly one row gives an empty answer, and so false.
    const std::string_view answer = rows->rowCount() == 1 ? rows->raw(0, 0) : std::string_view();
    // SQLite's true is 1; the server's engine gives Jet's -1.
    return answer == "1" || answer == "-1";
}

namespace {

// Every column as it stands; on a server also its time as canonical UTC text.
std::string trailSelect(const data::Engine& engine)
{
    if (!onServer(engine))
        return "SELECT * FROM " + trailTable(engine);
    return "SELECT h.*, " + data::historyServerTimeText("h.SERVER_TIME") + " AS " + kServerUtcTime + " FROM "
           + trailTable(engine) + " h";
}

} // namespace

// Ordering by ID is the order the chain check walks.
Trail readTrail(data::Engine& engine) { return Trail(*runRequired(engine, trailSelect(engine) + " ORDER BY ID")); }

Trail readTrailEntry(data::Engine& engine, long long id)
{
    return Trail(*runRequired(engine, trailSelect(engine) + " WHERE ID = " + std::to_string(id)));
}

std::optional<long long> readChainStart(data::Engine& engine)
{
    // A database file whose trail began before the start was kept has no
    // table for it until its next entry.
    if (!onServer(engine)
        && data::firstValue(engine, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = "
                                    "lower('" + std::string(data::kTrailChainTable) + "')")
               == "0")
        return std::nullopt;
    const std::string start = data::firstValue(engine, data::trailChainStartQuery(engine.kind()));
    // An empty first value means no start row.
    if (start.empty())
        return std::nullopt;
    try {
        // A start that is not a number throws, rather than reading as no start at all.
        return std::stoll(start);
    } catch (const std::exception&) {
        throw data::DbError(data::ErrorKind::Other, 0, "the start of the chain is recorded as \"" + start
                                                           + "\", which is no entry's ID");
    }
}

} // namespace pellmor::konf
