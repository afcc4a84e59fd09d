// Reading the audit trail that the program writes (trail/HistoryTrail.h) back
// out of the database: the whole table in ID order, or one entry. Every
// column comes as the engine gives it, so a column added later is still read.
#pragma once

#include "engines/Engine.h"

#include <optional>
#include <string>
#include <vector>

namespace pellmor::konf {

// On a server, the column read beside SERVER_TIME that holds it as UTC text
// (2024-03-15T14:05:09.123456Z), the form the chain hashes.
inline constexpr const char* kServerUtcTime = "SERVER_UTC_TIME";

class Trail {
public:
    Trail() = default;
    // Takes the column names (upper case, as the trail's own statement
    // writes them) and the raw values of a result.
    explicit Trail(const data::Snapshot& rows);

    const std::vector<std::string>& columns() const { return columns_; }
    bool hasColumn(const std::string& column) const;
    // Whether the entries come from a server, which adds its own time and role.
    bool fromServer() const { return hasColumn(kServerUtcTime); }
    std::size_t size() const { return rows_.size(); }
    // A value in its raw form (numbers in digits, text as stored); nullopt
    // for NULL and for a column this table does not have.
    const std::optional<std::string>& value(std::size_t row, std::size_t column) const { return rows_[row][column]; }
    std::optional<std::string> value(std::size_t row, const std::string& column) const;

    // The rows whose column holds exactly this text.
    Trail where(const std::string& column, const std::string& text) const;
    // The rows whose column holds a text that sorts at or after this one, byte by byte.
    Trail whereFrom(const std::string& column, const std::string& text) const;

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<std::optional<std::string>>> rows_;
};

// Whether the database holds the trail's table: a database no step was
// recorded in has none.
bool trailExists(data::Engine& engine);
// The entries in ID order; the table must exist.
Trail readTrail(data::Engine& engine);
// The entry with the ID, or an empty Trail.
Trail readTrailEntry(data::Engine& engine, long long id);
// The ID of the entry the chain was recorded to start at, when one was.
std::optional<long long> readChainStart(data::Engine& engine);

} // namespace pellmor::konf
