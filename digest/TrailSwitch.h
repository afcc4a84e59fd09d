// Whether steps leave their trail: result digests, file digests and history
// entries. Always so in the program; only the benchmarks turn it off, to
// measure in one process what the trail costs a step.
#pragma once

namespace pellmor::data {

bool trailKept();
void keepTrail(bool kept);

} // namespace pellmor::data
