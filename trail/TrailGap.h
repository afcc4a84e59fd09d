// A gap in the audit trail, remembered between runs: when a step's entry
// cannot be written (a read-only database, a full disk, a table changed by
// hand), the step goes on and the gap is kept in a small file of the user's,
// outside the database that could not take it, so that the next start can
// say once that the trail is incomplete.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pellmor::data {

struct TrailGap {
    int steps = 0;
    std::string since; // UTC time of the first step missing, ISO 8601
};

// The file (in the user's application data folder); tests may set another.
std::filesystem::path trailGapFile();
void setTrailGapFile(std::filesystem::path file);

// Adds one missing step. A gap that cannot even be remembered is logged.
void rememberTrailGap(const std::string& reason);

// The gap remembered so far, forgotten as it is read; nothing when the trail is whole.
std::optional<TrailGap> takeTrailGap();

} // namespace pellmor::data
