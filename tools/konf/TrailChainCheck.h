// history --verify-chain: the trail's chain recomputed from its entries
// (engines/HistoryChain.h), to find the first entry that was changed,
// removed or inserted since it was written.
#pragma once

#include "TrailReading.h"

#include <cstdio>

namespace pellmor::konf {

// Prints what the chain shows; 0 when it is whole, 1 when it is broken.
int verifyTrailChain(std::FILE* stream, const Trail& trail);

} // namespace pellmor::konf
