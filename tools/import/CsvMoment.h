// Days and times as CSV exports write them, read into ISO form:
//   15.03.2024, 5.3.2024, 05.03.24   → 2024-03-15, 2024-03-05, 2024-03-05
//   2024-03-15                       → 2024-03-15
//   05.03.2024 14:30, 5.3.24 9:05:10 → 2024-03-05 14:30:00, 2024-03-05 09:05:10
//   2024-03-15 06:30, 2024-03-15T06:30:15
// A two-digit year is read as Jet reads it: 00–29 are 2000–2029, 30–99 are
// 1930–1999. A day that does not exist (30.02.2024) is no date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellmor::importing {

struct CsvMoment {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool hasTime = false;
};

std::optional<CsvMoment> readCsvMoment(std::string_view value);

// "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" with the time.
void assignCsvMoment(std::string& out, const CsvMoment& moment, bool withTime);

} // namespace pellmor::importing
