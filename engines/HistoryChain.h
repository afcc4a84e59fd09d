// The canonical form of an audit-trail entry, from which the chain's hash is
// taken: the same bytes whether the program writes the entry into a database
// file or the server's trigger writes it, and whoever recomputes the chain
// from a listing of the table.
//
//   pellmor trail entry 1 LF
//   PREV_SHA256 (64 hex digits of the entry before, or 64 zeros) LF
//   for each hashed column in order (historyHashedColumns):
//     NAME ":" BYTES ":" VALUE LF    BYTES: the value's length in UTF-8 bytes
//     NAME ":-" LF                   for NULL
//   a column hashed only when it holds a value (SCRATCH_SHA256) has no line
//   at all for NULL, so that the entries written before it keep their hash.
//
// ENTRY_SHA256 is the SHA-256 of these bytes in lower-case hex. Numbers are
// written in decimal digits, the server's time in UTC as
// 2024-03-15T14:05:09.123456Z.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::data {

// The PREV_SHA256 of the first entry of a chain.
inline constexpr std::string_view kHistoryChainStart =
    "0000000000000000000000000000000000000000000000000000000000000000";

// The form's first line, which names its version.
inline constexpr std::string_view kHistoryChainHeading = "pellmor trail entry 1";

struct HashedField {
    std::string name;
    std::optional<std::string> value;
    bool hashedWhenNull = true;
};

// The canonical bytes of an entry.
std::string historyChainInput(std::string_view previousHash, const std::vector<HashedField>& fields);

// Its ENTRY_SHA256.
std::string historyEntryHash(std::string_view previousHash, const std::vector<HashedField>& fields);

} // namespace pellmor::data
