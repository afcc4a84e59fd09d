// The scratch tables an entry's step read, as the entry records them
// (SCRATCH_SHA256: "TMP2:<64 hex digits>", several joined by ";"), against
// the tables as they are now. A scratch table is rewritten by every check or
// cross tab, so an entry's query over it can only be compared while it
// still holds the rows the step read; after that, a different result says
// nothing of the billing data.
#pragma once

#include "TrailReading.h"

#include "engines/Engine.h"

#include <string>
#include <vector>

namespace pellmor::konf {

// The first table among those recorded and read by the query whose rows no
// longer give the recorded digest; empty when each still does. Runs inside
// the verify's unit. Throws DbError.
std::string rewrittenScratchTable(data::Engine& engine, const std::string& recorded,
                                  const std::vector<std::string>& tablesRead);

// "TMP2 has been rewritten since (entry 12, 2024-05-02 14:02 UTC): the data
// cannot be compared", naming the first later entry of a step that rewrote
// the table (on a server, of the entry's own role).
std::string rewrittenSinceText(const Trail& trail, long long id, const std::string& table, const std::string& role);

} // namespace pellmor::konf
