/*
 * Keeps one process-wide flag, true until keepTrail changes it; relaxed atomics order nothing
 * else.
 */
#include "digest/TrailSwitch.h"

#include <atomic>

namespace pellmor::data {
namespace {

std::atomic<bool> kept{true};

} // namespace

bool trailKept() { return kept.load(std::memory_order_relaxed); }

void keepTrail(bool keep) { kept.store(keep, std::memory_order_relaxed); }

} // namespace pellmor::data
