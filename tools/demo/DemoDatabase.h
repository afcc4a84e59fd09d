// Writes the whole demo database: code texts, the two reading tables, the
// samples the program's stored queries read and, on request, the scratch tables.
#pragma once

#include "Readings.h"

#include <cstdint>
#include <filesystem>

namespace pellmor::demo {

struct DemoOptions {
    std::int64_t readings = 200'000; // of eableablg1; eableablg2 gets a quarter of it
    std::uint64_t seed = 1;
    bool scratch = false;            // also TMP1 and TMP2
};

struct DemoSummary {
    TableStats first;  // eableablg1
    TableStats second; // eableablg2
};

// Writes to "<target>.tmp" and renames it to the target when complete. An
// existing target is replaced only when replace is set; otherwise it is an
// error and the file stays as it was. The same options give the same rows.
DemoSummary writeDemoDatabase(const std::filesystem::path& target, const DemoOptions& options, bool replace);

} // namespace pellmor::demo
