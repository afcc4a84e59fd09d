// An entry of the audit trail checked against today's data: its query run
// again as the step ran it, its count and digest compared with those recorded.
#pragma once

#include "TrailReading.h"

#include "engines/Engine.h"

#include <optional>
#include <string_view>

namespace pellmor::konf {

// The rows of a step's result that its dataset kept, and so its digest
// covers: -1 for every row; nullopt for an action this tool does not know.
std::optional<int> rowsKeptBy(std::string_view action);

// Runs the query of the entry (one row of the trail) in a unit that only
// reads and is always rolled back, prints what it finds and returns the exit
// code: 0 reproduced, 1 changed or the query fails today, 2 the entry cannot
// be verified (the step failed then, no query, no digest, no count, an
// unknown action, a text that is no query of Jet's functions); then nothing
// is run; also when a relation the query reads could run what an auditor
// made (ReadOnlyUnit.h). On a server each statement may take `seconds`.
int verifyTrailEntry(data::Engine& engine, const Trail& entry, long long id, int seconds);

} // namespace pellmor::konf
