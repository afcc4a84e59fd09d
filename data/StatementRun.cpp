/*
 * Parses a Jet SQL text into a tree, translates it into the engine's own SQL and sends it, then
 * marks which result columns hold dates. runJetStatement parses the text, runParsed translates it
 * and sends it through send, and send hands each SQL text to onSend before the engine runs it. A
 * crosstab takes two sends: first the query that lists the pivot values, then the crosstab built
 * from those values. Only a parser syntax error becomes a QueryTextError; errors from translation
 * or the engine pass through unchanged.
 */
#include "data/StatementRun.h"

#include "engines/Engine.h"
#include "jetsql/SqlDateColumns.h"
#include "jetsql/SqlDialect.h"
#include "jetsql/SqlError.h"
#include "jetsql/SqlParser.h"

#include <optional>
#include <vector>

namespace pellmor::data {

QueryTextError::QueryTextError(int line, int column, const std::string& reason, std::string text)
    : DbError(ErrorKind::Database, 0,
              "The query cannot be read: line " + std::to_string(line) + ", column " + std::to_string(column) + ": "
                  + reason,
              std::move(text)),
      line_(line), column_(column), reason_(reason)
{
}

namespace {

std::unique_ptr<Snapshot> send(Engine& engine, const std::string& sql, int rowLimit,
                               const std::function<void(const std::string&)>& onSend)
{
    // onSend sees the exact SQL before the engine runs it, so a statement that then fails has
    // still been seen.
    if (onSend)
        onSend(sql);
    return engine.run(sql, rowLimit);
}

// The pivot values as the engine lists them, NULL as nullopt.
std::vector<std::optional<std::string>> pivotValues(const Snapshot& listing)
{
    std::vector<std::optional<std::string>> values;
    values.reserve(static_cast<std::size_t>(listing.rowCount()));
    for (int row = 0; row < listing.rowCount(); ++row) {
        // A NULL pivot value is kept as nullopt, so the crosstab can tell it apart from empty
        // text.
        if (listing.type(row, 0) == ValueType::Null)
            values.emplace_back(std::nullopt);
        else
            values.emplace_back(std::string(listing.raw(row, 0)));
    }
    return values;
}

} // namespace

namespace {

std::unique_ptr<Snapshot> runParsed(Engine& engine, const jetsql::ParsedStatement& statement, int rowLimit,
                                    const std::function<void(const std::string&)>& onSend)
{
    const jetsql::SqlDialect& dialect = engine.dialect();
    // Every translation happens before the first statement is sent, except
    // the crosstab's second step, which needs the values the first one lists.
    if (!std::holds_alternative<jetsql::Crosstab>(statement.body))
        return send(engine, dialect.translate(statement), rowLimit, onSend);
    std::vector<std::optional<std::string>> values;
    // When the dialect gives no listing query, values stays empty. The listing is sent with -1 so
    // that no row limit drops a pivot value; rowLimit applies only to the final statement.
    if (const std::optional<std::string> listing = dialect.pivotValuesQuery(statement)) {
        const std::unique_ptr<Snapshot> found = send(engine, *listing, -1, onSend);
        values = pivotValues(*found);
    }
    return send(engine, dialect.crosstabQuery(statement, values), rowLimit, onSend);
}

// Expressions over dates are shown as the dates stored, though the engine
// may report them as plain text.
void markDates(Engine& engine, const jetsql::ParsedStatement& statement, Snapshot& result)
{
    // The callback asks the engine whether a stored table column is declared as a date. isDate
    // also takes the result's column count.
    const jetsql::ResultDates dates = jetsql::resultDates(
        statement, [&engine](const std::string& table, const std::string& column) {
            return engine.declaresDate(table, column);
        });
    for (int column = 0; column < result.columnCount(); ++column)
        if (dates.isDate(column, result.columnCount()))
            result.markDateColumn(column);
}

} // namespace

std::unique_ptr<Snapshot> runJetStatement(Engine& engine, const std::string& text, int rowLimit,
                                         const std::function<void(const std::string&)>& onSend)
{
    try {
        const jetsql::ParsedStatement statement = jetsql::parseSql(text);
        std::unique_ptr<Snapshot> result = runParsed(engine, statement, rowLimit, onSend);
        // A statement without a row set gives null, and then no columns are marked.
        if (result)
            markDates(engine, statement, *result);
        return result;
    } catch (const jetsql::SqlSyntaxError& error) {
        throw QueryTextError(error.line(), error.column(), error.message(), text);
    }
}

} // namespace pellmor::data
