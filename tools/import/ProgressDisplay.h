// What a long import shows while it runs: rows done, rows per second and the
// time left, redrawn in place on a terminal and written as plain lines every
// few seconds when the output goes to a file or a pipe; a summary at the end.
#pragma once

#include "tools/import/TargetDatabase.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace pellmor::importing {

class ProgressDisplay {
public:
    // quiet: nothing at all (scripts); errors are not this display's.
    ProgressDisplay(std::FILE* out, bool quiet);

    // The first pass over a CSV file, which learns its columns' types.
    void scanning(const std::string& file, std::uint64_t bytesRead, std::uint64_t fileBytes);
    void beginTable(const std::string& table, std::optional<std::int64_t> expected);
    void rows(std::int64_t done);
    void endTable(const TableWritten& written);
    // Tables and rows imported, and the time it took.
    void summary(const std::string& database);
    // A line of its own (what --setup wrote, why a table was not clustered).
    void note(const std::string& line);

private:
    std::string line(std::int64_t done) const;

    std::FILE* out_;
    bool quiet_;
    bool terminal_;
    std::string table_;
    std::optional<std::int64_t> expected_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point tableStarted_;
    std::chrono::steady_clock::time_point lastShown_;
    int tables_ = 0;
    std::int64_t totalRows_ = 0;
};

// 1234567 → "1,234,567"
std::string groupedNumber(std::int64_t value);

} // namespace pellmor::importing
