/*
 * Checks whether the scratch tables an entry read still hold the rows the step read. parse splits
 * the recorded SCRATCH_SHA256 text. rewrittenScratchTable reads each recorded table that the query
 * also reads and compares the digest of its ANLAGE column with the recorded one.
 * rewrittenSinceText searches the trail for a later step that rewrote such a table, so that the
 * refusal can name it.
 */
#include "ScratchDigests.h"

#include "data/StatementRun.h"
#include "engines/ProgramTables.h"
#include "jetsql/SqlToken.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace pellmor::konf {
namespace {

struct Recorded {
    std::string table;
    std::string digest;
};

std::vector<Recorded> parse(const std::string& text)
{
    std::vector<Recorded> recorded;
    // Pieces without a colon, or with the colon first, are dropped; " tmp2 : abc;TMP1:def" gives
    // {TMP2, abc} and {TMP1, def}.
    for (const QString& piece : QString::fromStdString(text).split(';', Qt::SkipEmptyParts)) {
        const qsizetype colon = piece.indexOf(':');
        if (colon > 0)
            recorded.push_back({piece.left(colon).trimmed().toUpper().toStdString(),
                                piece.mid(colon + 1).trimmed().toStdString()});
    }
    return recorded;
}

bool readsTable(const std::vector<std::string>& tablesRead, const std::string& table)
{
    for (const std::string& read : tablesRead)
        if (jetsql::equalsIgnoringCase(read, table))
            return true;
    return false;
}

long long idOf(const Trail& trail, std::size_t row)
{
    try {
        // A missing or non-numeric ID reads as 0, which never passes the later-entry test of
        // rewrittenSinceText for an id of 0 or more.
        return std::stoll(trail.value(row, "ID").value_or("0"));
    } catch (const std::exception&) {
        return 0;
    }
}

// A step failed before it rewrote anything when it wrote no scratch row
// and counted none as failed.
bool rewroteTheTable(const Trail& trail, std::size_t row)
{
    // Any outcome other than "failed", including a missing one, counts as a rewrite.
    if (trail.value(row, "OUTCOME") != std::optional<std::string>("failed"))
        return true;
    return trail.value(row, "SCRATCH_WRITTEN").value_or("0") != "0"
           || trail.value(row, "SCRATCH_FAILED").value_or("0") != "0";
}

// 2024-05-02T14:02:11.250Z as 2024-05-02 14:02 UTC.
std::string minuteText(const std::string& utc)
{
    // A text shorter than the 16 characters up to the minute is shown unchanged.
    return utc.size() >= 16 ? utc.substr(0, 10) + " " + utc.substr(11, 5) + " UTC" : utc;
}

} // namespace

std::string rewrittenScratchTable(data::Engine& engine, const std::string& recorded,
                                  const std::vector<std::string>& tablesRead)
{
    for (const Recorded& table : parse(recorded)) {
        if (!readsTable(tablesRead, table.table))
            continue;
        const std::unique_ptr<data::Snapshot> rows =
            data::runJetStatement(engine, "SELECT " + table.table + ".ANLAGE FROM " + table.table);
        // A statement that gives no snapshot counts as rewritten, and so does any digest that
        // differs from the recorded one.
        if (!rows || rows->digest() != table.digest)
            return table.table;
    }
    return {};
}

std::string rewrittenSinceText(const Trail& trail, long long id, const std::string& table, const std::string& role)
{
    for (std::size_t row = 0; row < trail.size(); ++row) {
        // Rows are taken in the trail's order, so the first match there is the one named, which
        // need not have the lowest ID.
        if (idOf(trail, row) <= id || trail.value(row, "ACTION") != std::optional<std::string>(data::scratchTableWriter(table))
            || (!role.empty() && trail.value(row, "DB_ROLE").value_or(std::string()) != role)
            || !rewroteTheTable(trail, row))
            continue;
        return table + " has been rewritten since (entry " + std::to_string(idOf(trail, row)) + ", "
               + minuteText(trail.value(row, "UTC_TIME").value_or("?")) + "): the data cannot be compared";
    }
    // When no later step matches, the same refusal is given without an entry.
    return table + " has been rewritten since: the data cannot be compared";
}

} // namespace pellmor::konf
