#include "TrailVerify.h"

#include "Output.h"
#include "ReadOnlyUnit.h"
#include "ResultTable.h"
#include "ScratchDigests.h"

#include "data/CutOffs.h"
#include "data/StatementRun.h"
#include "engines/DbError.h"
#include "jetsql/SqlParser.h"
#include "jetsql/SqlReadOnlyQuery.h"
#include "trail/HistoryTrail.h"

#include <QString>

#include <charconv>
#include <memory>
#include <variant>

namespace pellmor::konf {
namespace {

// Whether the query sorts its rows itself. Without an ORDER BY the engine
// gives them in the order its plan meets them, and a server may give the
// same rows in another order from one run to the next (a parallel scan, a
// scan that joins another session's); a crosstab sorts by its row headings.
bool querySortsItsRows(const std::string& query)
{
    try {
        const jetsql::ParsedStatement parsed = jetsql::parseSql(query);
        if (const auto* select = std::get_if<jetsql::Query>(&parsed.body))
            return !select->orderBy.empty();
        return std::holds_alternative<jetsql::Crosstab>(parsed.body);
    } catch (const jetsql::SqlSyntaxError&) {
        // Not a statement of the dialect: nothing says it sorts.
        return false;
    }
}

struct ActionRows {
    std::string_view action;
    int rowsKept;
};

// Which rows each step's digest covers: those its dataset kept. Only the
// download's dataset is opened with a row limit (2,000,000: rows beyond it
// are counted, not fetched). The check and the cross tabs keep their whole
// result in their dataset and grid; their cut-off of 1,000,000 applies only
// to the copy into the working store and the scratch table, after the digest
// was taken. The details have no cut-off, and a workbook is written from a
// grid's dataset, which keeps every row. So the limit follows from ACTION
// alone; CUT_OFF only says whether the result went beyond it, and ROW_COUNT
// is compared as it stands.
constexpr ActionRows kRowsKept[] = {
    {"check", -1},
    {"details", -1},
    {"cross tab", -1},
    {"second cross tab", -1},
    {"Grid2Excel", -1},
    {"download", data::kDownloadCutOff.rows},
};

std::optional<long long> wholeNumber(const std::optional<std::string>& text)
{
    long long value = 0;
    if (!text || text->empty())
        return std::nullopt;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

int cannotVerify(long long id, const std::string& why)
{
    // A reason that ends its own sentence gets no second full stop.
    const bool ended = !why.empty() && (why.back() == '.' || why.back() == '!' || why.back() == '?');
    std::fflush(stdout);
    writeLine(stderr, "pellmor-konf: entry " + std::to_string(id) + " cannot be verified: " + why + (ended ? "" : "."));
    return 2;
}

bool tableListed(data::Engine& engine, const std::string& table)
{
    const QString wanted = QString::fromStdString(table);
    for (const std::string& name : engine.tableNames())
        if (QString::fromStdString(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The query failed today. When its data table is gone, that is the likely
// cause and the message says so; the engine's own reason follows either way.
int reportFailedRun(data::Engine& engine, long long id, const std::string& table, const std::string& reason)
{
    std::string why;
    if (table.empty())
        why = "its query fails today";
    else if (!tableListed(engine, table))
        why = "its data table \"" + oneLineText(table) + "\" no longer exists";
    else
        why = "its query on the data table \"" + oneLineText(table) + "\" fails today";
    std::fflush(stdout);
    writeLine(stderr, "pellmor-konf: entry " + std::to_string(id) + " cannot be run again: " + why + ": "
                          + oneLineText(reason));
    return 1;
}

// The entry's text as a query that only reads, or why it is none. Anyone who
// may add an entry chooses the text, and whoever verifies it runs it with
// their own rights: nothing else is sent.
jetsql::ReadOnlyQuery readOnlyText(const std::string& text)
{
    try {
        jetsql::ReadOnlyQuery checked = jetsql::readOnlyQuery(jetsql::parseSql(text));
        if (!checked.refusal.empty())
            checked.refusal = "its text is not a query that only reads, and is not run (" + checked.refusal + ")";
        return checked;
    } catch (const jetsql::SqlSyntaxError& error) {
        return {"its text cannot be read: line " + std::to_string(error.line()) + ", column "
                    + std::to_string(error.column()) + ": " + error.message(),
                {}};
    }
}

std::string rowsText(long long rows) { return std::to_string(rows) + (rows == 1 ? " row" : " rows"); }

} // namespace

std::optional<int> rowsKeptBy(std::string_view action)
{
    for (const ActionRows& known : kRowsKept)
        if (known.action == action)
            return known.rowsKept;
    return std::nullopt;
}

int verifyTrailEntry(data::Engine& engine, const Trail& entry, long long id, int seconds)
{
    const std::string action = entry.value(0, "ACTION").value_or(std::string());
    const std::string table = entry.value(0, "DATA_TABLE").value_or(std::string());
    const std::optional<std::string> query = entry.value(0, "QUERY_TEXT");
    const std::optional<std::string> digestThen = entry.value(0, "RESULT_SHA256");
    const std::optional<long long> rowsThen = wholeNumber(entry.value(0, "ROW_COUNT"));
    const std::optional<int> rowsKept = rowsKeptBy(action);
    // A failed step produced no result to compare with; running its query
    // now would prove nothing about what the auditor saw then.
    if (entry.value(0, "OUTCOME") == data::kOutcomeFailed)
        return cannotVerify(id, "the step \"" + oneLineText(action) + "\" failed then: "
                                    + oneLineText(entry.value(0, "FAILURE").value_or("no reason recorded")));
    if (!query)
        return cannotVerify(id, "it records no query (the step \"" + oneLineText(action) + "\" ran none)");
    if (!digestThen)
        return cannotVerify(id, "it records no digest of its result (its query failed then)");
    if (!rowsThen)
        return cannotVerify(id, "it records no row count");
    if (!rowsKept)
        return cannotVerify(id, "this pellmor-konf does not know which rows the step \"" + oneLineText(action)
                                    + "\" keeps");
    const jetsql::ReadOnlyQuery readOnly = readOnlyText(*query);
    if (!readOnly.refusal.empty())
        return cannotVerify(id, oneLineText(readOnly.refusal));
    // On a server the step read its own role's scratch tables, not the verifier's.
    const std::string role = entry.value(0, "DB_ROLE").value_or(std::string());
    if (const std::string refusal = scratchTableRefusal(engine, readOnly.tables, role); !refusal.empty())
        return cannotVerify(id, refusal);

    writeLine(stdout, "Entry " + std::to_string(id) + ": " + oneLineText(action)
                          + (table.empty() ? "" : " on " + oneLineText(table)) + ", recorded "
                          + oneLineText(entry.value(0, "UTC_TIME").value_or("at an unknown time")) + ", "
                          + rowsText(*rowsThen) + ", digest " + oneLineText(*digestThen));
    std::unique_ptr<data::Snapshot> now;
    std::string failure;
    std::string refusal;
    std::string rewritten;
    const std::optional<std::string> scratchDigests = entry.value(0, "SCRATCH_SHA256");
    try {
        // The note says whose rights are at stake: a superuser's, which no
        // grant limits, should not be the ones a planted text meets.
        if (runsAsSuperuser(engine)) {
            std::fflush(stdout);
            writeLine(stderr, "pellmor-konf: note: this role is a superuser of the server, whose rights no grant "
                              "limits; the query runs read-only, each statement within "
                                  + std::to_string(seconds) + " seconds");
        }
        // Verifying must never change the data it verifies, nor run what
        // someone else made with the verifier's rights.
        refusal = beginReadOnlyUnit(engine, readOnly.tables, role, seconds);
        // The scratch table first: rewritten since, it makes any difference
        // in the result say nothing of the data.
        if (refusal.empty() && scratchDigests)
            rewritten = rewrittenScratchTable(engine, *scratchDigests, readOnly.tables);
        if (refusal.empty() && rewritten.empty()) {
            now = data::runJetStatement(engine, *query, *rowsKept);
            if (!now)
                failure = "the text returns no row set";
        }
    } catch (const data::DbError& error) {
        failure = error.what();
    }
    try {
        endReadOnlyUnit(engine);
    } catch (const data::DbError& error) {
        std::fflush(stdout);
        writeLine(stderr, std::string("pellmor-konf: the run of the query could not be undone: ") + error.what());
        return 1;
    }
    if (!refusal.empty())
        return cannotVerify(id, oneLineText(refusal) + ", whose reading could run what its owner made; the query is not run");
    if (!rewritten.empty() && failure.empty())
        return cannotVerify(id, rewrittenSinceText(readTrail(engine), id, rewritten, role));
    if (!failure.empty())
        return reportFailedRun(engine, id, table, failure);

    const long long rowsNow = now->totalRows();
    if (rowsNow != *rowsThen) {
        writeLine(stdout, "changed: " + rowsText(rowsNow) + " now, " + std::to_string(*rowsThen) + " then");
        return 1;
    }
    // The digest takes the rows as a set; an entry written before it did
    // holds the digest of the rows in their order.
    if (now->digest() != *digestThen && now->digestInOrder() != *digestThen) {
        // Which rows a cut-off keeps follows the order, and a query without
        // ORDER BY leaves that to the engine's plan. A step that keeps its
        // whole result cut off only a copy of it.
        const bool cutOff = *rowsKept >= 0 && entry.value(0, "CUT_OFF").value_or("0") != "0";
        writeLine(stdout, "changed: the rows differ (" + rowsText(rowsNow) + " now and then"
                              + (cutOff && !querySortsItsRows(*query)
                                     ? "; the query sets no order, so the cut-off may have kept other rows)"
                                     : ")"));
        return 1;
    }
    writeLine(stdout, "reproduced");
    return 0;
}

} // namespace pellmor::konf
