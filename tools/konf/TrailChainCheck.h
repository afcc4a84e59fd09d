// history --verify-chain: the trail's chain recomputed from its entries
// (engines/HistoryChain.h), to find the first entry that was changed,
// removed or inserted since it was written; and history --head, the newest
// entry's ID and hash for the working papers, against which a later
// --verify-chain --head ID:HASH tells a trail written anew as a whole.
#pragma once

#include "TrailReading.h"

#include <cstdio>
#include <optional>
#include <string>

namespace pellmor::konf {

// An entry of the chain as the working papers hold it: "7:5f3a…" (its ID, a
// colon, its ENTRY_SHA256 in 64 hex digits).
struct TrailHead {
    long long id = 0;
    std::string hash; // lower case
};

// Prints what the chain shows; 0 when it is whole, 1 when it is broken.
// chainStart: the entry the chain was recorded to start at; from it on an
// entry without a hash breaks the chain, and the chain must begin there.
// head: an entry the chain must still hold with that hash.
int verifyTrailChain(std::FILE* stream, const Trail& trail, std::optional<long long> chainStart,
                     const std::optional<TrailHead>& head);

// Prints "head: entry 7 5f3a…" for the newest entry; 0, or 1 when the newest
// entry has no hash (the line then says so).
int printTrailHead(std::FILE* stream, const Trail& trail);

} // namespace pellmor::konf
