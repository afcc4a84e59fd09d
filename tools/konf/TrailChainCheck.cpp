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
    const data::EngineKind kind = trail.fromServer() ? data::EngineKind::Postgres : data::EngineKind::Sqlite;
    std::vector<data::HashedField> fields;
    for (const data::HashedColumn& column : data::historyHashedColumns(kind)) {
        const std::string read = column.form == data::HashedForm::Time ? kServerUtcTime : column.name;
        fields.push_back({column.name, trail.value(row, read)});
    }
    return fields;
}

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
    if (!selfConsistent)
        return changedOrInserted(entryName(id));
    // It links to an older entry: those after that one were put in between.
    if (const auto older = previous ? hashed.find(*previous) : hashed.end(); older != hashed.end())
        return entryName(trail.value(older->second + 1, "ID")) + " was inserted: " + entryName(id)
               + " follows " + entryName(trail.value(older->second, "ID"));
    const std::optional<std::string> beforeId = trail.value(before, "ID");
    long long gapFrom = 0;
    long long gapTo = 0;
    try {
        gapFrom = std::stoll(beforeId.value_or("0")) + 1;
        gapTo = std::stoll(id.value_or("0")) - 1;
    } catch (const std::exception&) {
        gapFrom = 1;
        gapTo = 0;
    }
    if (gapTo >= gapFrom)
        return (gapTo == gapFrom ? "entry " + std::to_string(gapFrom) + " was removed"
                                 : "entries " + std::to_string(gapFrom) + " to " + std::to_string(gapTo)
                                       + " were removed")
               + ": " + entryName(id) + " follows an entry that is no longer there";
    return entryName(beforeId) + " was changed and its hash written anew: " + entryName(id)
           + " follows the entry it was before";
}

} // namespace

int verifyTrailChain(std::FILE* stream, const Trail& trail)
{
    std::map<std::string, std::size_t> hashed; // ENTRY_SHA256 → row
    std::optional<std::size_t> last;           // the row of the newest chained entry so far
    std::size_t unchained = 0;
    std::optional<std::string> broken;
    for (std::size_t row = 0; row < trail.size() && !broken; ++row) {
        const std::optional<std::string> own = trail.value(row, "ENTRY_SHA256");
        const std::optional<std::string> previous = trail.value(row, "PREV_SHA256");
        const std::string name = entryName(trail.value(row, "ID"));
        if (!own) {
            // Written before the chain was kept: only ahead of its first entry.
            if (!last)
                ++unchained;
            else
                broken = name + " has no hash: it was inserted, or its hash removed";
            continue;
        }
        const bool selfConsistent = previous && data::historyEntryHash(*previous, hashedFields(trail, row)) == *own;
        if (!last) {
            if (previous != std::string(data::kHistoryChainStart))
                broken = selfConsistent ? "the entries before " + name + " were removed: it follows an entry that "
                                                                         "is no longer there"
                                        : changedOrInserted(name);
        } else if (previous != trail.value(*last, "ENTRY_SHA256")) {
            broken = brokenLink(trail, row, *last, hashed, selfConsistent);
        } else if (!selfConsistent) {
            broken = changedOrInserted(name);
        }
        hashed.emplace(*own, row);
        last = row;
    }
    if (broken) {
        writeLine(stream, "broken: " + *broken);
        return 1;
    }
    const std::size_t chained = trail.size() - unchained;
    std::string line = "whole: " + std::to_string(chained) + (chained == 1 ? " entry" : " entries") + " in the chain";
    if (unchained > 0)
        line += ", " + std::to_string(unchained) + (unchained == 1 ? " entry" : " entries")
                + " before it written before the chain was kept";
    writeLine(stream, line);
    return 0;
}

} // namespace pellmor::konf
