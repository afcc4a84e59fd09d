// How many rows a step carries over at most, and the warning that says a
// result went beyond that. Every place that cuts off reads them from here.
#pragma once

namespace pellmor::data {

struct CutOff {
    int rows;
    const char* warning;
};

// The check and the cross tab copy at most this many installations into their
// working store and scratch table.
inline constexpr CutOff kInstallationCutOff{1'000'000, "Attention: More than 1 Mio. Datasets! Cut off beyond that."};
// The related-data download writes at most this many records.
inline constexpr CutOff kDownloadCutOff{2'000'000, "Attention: More than 2 Mio. Datasets! Cut off beyond that."};

} // namespace pellmor::data
