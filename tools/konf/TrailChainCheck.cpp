/*
 * Walks the trail's rows in order and, for each entry, recomputes its hash from its hashed fields
 * and its PREV_SHA256, then checks that PREV_SHA256 names the newest chained entry before it. The
 * first break found becomes the only message, and the walk stops there. verifyTrailChain keeps a
 * map from each chained hash to its row, so brokenLink can tell an insertion (a link to an older
 * hash) from a removal (a gap in IDs) or a rewrite. Hashless rows ahead of every chained entry and
 * outside the recorded start are counted as written before the chain. Once the chain is whole, the
 * given head is looked up by ID. printTrailHead gives the newest row's ID and hash, to be passed
 * later as that head.
 */
#include "TrailChainCheck.h"

#include "Output.h"

#include "engines/HistoryChain.h"
#include "engines/ProgramTables.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pellmor::konf {
namespace {

// The hashed fields of an entry as the chain took them; on a server its time
// in the canonical UTC form read beside the column.
std::vector<data::HashedField> hashedFields(const Trail& trail, std::size_t row)
{
    // The engine kind picks which columns the chain hashes. A Trail counts as a server's only when
    // it has the SERVER_UTC_TIME column.
    const data::EngineKind kind = trail.fromServer() ? data::EngineKind::Postgres : data::EngineKind::Sqlite;
    std::vector<data::HashedField> fields;
    for (const data::HashedColumn& column : data::historyHashedColumns(kind)) {
        // A time column is read from its canonical UTC text, so the hash is taken over the same
        // text it was written with. The field still carries the column's own name.
        const std::string read = column.form == data::HashedForm::Time ? kServerUtcTime : column.name;
        fields.push_back({column.name, trail.value(row, read), column.hashedWhenNull});
    }
    return fields;
}

// An ID that is NULL or missing shows as "entry ?".
std::string entryName(const std::optional<std::string>& id) { return "entry " + id.value_or("?"); }

// An entry whose own hash does not come out: its fields were edited, or it
// was put in with a hash that was never the chain's.
std::string changedOrInserted(const std::string& name)
{
    return name + " was changed or inserted: its fields and the entry before it no longer give its hash";
}

// Why entry row does not follow the entry before it in the chain.
std::string brokenLink(const Trail& trail, std::size_t row, std::size_t before,
                       const std::map<std::string, std::size_t>& hashed, bool selfConsistent)
{
    const std::optional<std::string> id = trail.value(row, "ID");
    const std::optional<std::string> previous = trail.value(row, "PREV_SHA256");
    // An entry whose own hash does not recompute cannot vouch for its link, so that is reported
    // before the link is examined.
    if (!selfConsistent)
        return changedOrInserted(entryName(id));
    // It links to an older entry: those after that one were put in between.
    if (const auto older = previous ? hashed.find(*previous) : hashed.end(); older != hashed.end())
        return entryName(trail.value(older->second + 1, "ID")) + " was inserted: " + entryName(id)
               + " follows " + entryName(trail.value(older->second, "ID"));
    // No older hash matches, so the IDs decide. The entry before has ID 4 and this one 7: gapFrom
    // 5 and gapTo 6 give "entries 5 to 6 were removed". IDs 4 and 6 give "entry 5 was removed".
    const std::optional<std::string> beforeId = trail.value(before, "ID");
    long long gapFrom = 0;
    long long gapTo = 0;
    try {
        gapFrom = std::stoll(beforeId.value_or("0")) + 1;
        gapTo = std::stoll(id.value_or("0")) - 1;
    } catch (const std::exception&) {
        // An ID that stoll rejects leaves gapTo below gapFrom, so no removal is claimed.
        gapFrom = 1;
        gapTo = 0;
    }
    if (gapTo >= gapFrom)
        return (gapTo == gapFrom ? "entry " + std::to_string(gapFrom) + " was removed"
                                 : "entries " + std::to_string(gapFrom) + " to " + std::to_string(gapTo)
                                       + " were removed")
               + ": " + entryName(id) + " follows an entry that is no longer there";
    // No gap, as with IDs 4 and 5: the entry before now holds a hash that this entry does not
    // name.
    return entryName(beforeId) + " was changed and its hash written anew: " + entryName(id)
           + " follows the entry it was before";
}

} // namespace

namespace {

// A NULL ID and any text stoll throws on both give nullopt, so such a row never equals a head's or
// a start's ID.
std::optional<long long> idOf(const Trail& trail, std::size_t row)
{
    try {
        const std::optional<std::string> id = trail.value(row, "ID");
        return id ? std::optional<long long>(std::stoll(*id)) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string startName(long long start) { return "entry " + std::to_string(start); }

// Whether the chain, whole, still holds the head with its hash.
std::optional<std::string> headMissing(const Trail& trail, const TrailHead& head)
{
    const std::string name = startName(head.id);
    // The first row with the head's ID decides. The hash is compared as exact text, so a NULL hash
    // or one in another case does not match.
    for (std::size_t row = 0; row < trail.size(); ++row)
        if (idOf(trail, row) == head.id) {
            if (trail.value(row, "ENTRY_SHA256") == head.hash)
                return std::nullopt;
            return name + " no longer has the hash given: the trail was written anew from it or from an entry "
                          "before it";
        }
    return name + ", the head given, is no longer in the trail: the entries from it on were removed, or the trail "
                  "was written anew";
}

} // namespace

int verifyTrailChain(std::FILE* stream, const Trail& trail, std::optional<long long> chainStart,
                     const std::optional<TrailHead>& head)
{
    // emplace keeps the first row when two entries share a hash.
    std::map<std::string, std::size_t> hashed; // ENTRY_SHA256 → row
    std::optional<std::size_t> last;           // the row of the newest chained entry so far
    // Hashless rows seen before the first chained entry while outside the recorded start. Any
    // later hashless row breaks the chain instead.
    std::size_t unchained = 0;
    std::optional<std::string> broken;
    // The loop ends at the first break. The continue statements still pass through this test.
    for (std::size_t row = 0; row < trail.size() && !broken; ++row) {
        const std::optional<std::string> own = trail.value(row, "ENTRY_SHA256");
        const std::optional<std::string> previous = trail.value(row, "PREV_SHA256");
        const std::optional<long long> id = idOf(trail, row);
        const std::string name = entryName(trail.value(row, "ID"));
        // From the recorded start on every entry is chained: an entry there
        // without a hash is no entry from before the chain.
        const bool chainedPlace = chainStart && (!id || *id >= *chainStart);
        // With no recorded start, chainedPlace is false, so leading hashless rows count as
        // unchained. With a start, a row whose ID cannot be read is treated as inside the chain.
        if (!own) {
            if (!last && !chainedPlace)
                ++unchained;
            else
                broken = name + " has no hash: it was inserted, or its hash removed";
            continue;
        }
        if (chainStart && !chainedPlace) {
            broken = name + " has a hash but stands before " + startName(*chainStart)
                     + ", where the chain was recorded to start: it was inserted, or the start removed";
            continue;
        }
        // An entry without PREV_SHA256 is never self-consistent.
        const bool selfConsistent = previous && data::historyEntryHash(*previous, hashedFields(trail, row)) == *own;
        // The first chained entry must name the chain's start value. If a self-consistent entry
        // names anything else, the entries before it were removed. With a start of 3, a first
        // chained entry 5 reports entry 3 as gone.
        if (!last) {
            if (previous != std::string(data::kHistoryChainStart))
                broken = selfConsistent ? "the entries before " + name + " were removed: it follows an entry that "
                                                                         "is no longer there"
                                        : changedOrInserted(name);
            // The first entry is checked like every other.
            else if (!selfConsistent)
                broken = changedOrInserted(name);
            else if (chainStart && id != chainStart)
                broken = startName(*chainStart) + ", where the chain was recorded to start, is no longer there: "
                         "the chain now starts at " + name;
        } else if (previous != trail.value(*last, "ENTRY_SHA256")) {
            // The link is checked against the newest chained entry's hash, not against the row
            // just before.
            broken = brokenLink(trail, row, *last, hashed, selfConsistent);
        } else if (!selfConsistent) {
            broken = changedOrInserted(name);
        }
        // Only hashed entries enter the map, which is what brokenLink searches for an older link.
        hashed.emplace(*own, row);
        last = row;
    }
    // A start was recorded, but no row carried a hash.
    if (!broken && chainStart && !last)
        broken = startName(*chainStart) + ", where the chain was recorded to start, is no longer there, nor any "
                                          "entry after it";
    // The head is checked only once the chain itself is whole.
    if (!broken && head)
        broken = headMissing(trail, *head);
    if (broken) {
        writeLine(stream, "broken: " + oneLineText(*broken));
        return 1;
    }
    // Every row other than the leading unchained ones was chained. With 10 rows and 2 unchained,
    // the line reads "whole: 8 entries in the chain, 2 entries before it written before the chain
    // was kept".
    const std::size_t chained = trail.size() - unchained;
    std::string line = "whole: " + std::to_string(chained) + (chained == 1 ? " entry" : " entries") + " in the chain";
    if (unchained > 0)
        line += ", " + std::to_string(unchained) + (unchained == 1 ? " entry" : " entries")
                + " before it written before the chain was kept";
    writeLine(stream, line);
    if (head)
        writeLine(stream, "head: " + startName(head->id) + " is in the chain with the hash given");
    return 0;
}

int printTrailHead(std::FILE* stream, const Trail& trail)
{
    // The last row is the newest because readTrail orders by ID.
    const std::size_t newest = trail.size() - 1;
    const std::string name = entryName(trail.value(newest, "ID"));
    const std::optional<std::string> hash = trail.value(newest, "ENTRY_SHA256");
    if (!hash) {
        writeLine(stream, "no head: the newest entry, " + oneLineText(name)
                              + ", has no hash (--verify-chain says why)");
        return 1;
    }
    writeLine(stream, "head: " + oneLineText(name) + " " + oneLineText(*hash));
    return 0;
}

} // namespace pellmor::konf
