// The meter readings of one demo data table, made up one installation at a
// time and handed out in primary-key order (installation, document number),
// the order in which they are cheapest to insert.
#pragma once

#include "Random.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pellmor::demo {

struct Reading {
    std::uint64_t installation = 0; // ANLAGE, 10 digits
    std::uint64_t document = 0;     // ABLBELNR, 12 digits
    int day = 0;                    // ADAT as days since 2015-01-01
    std::int64_t thousandths = 0;   // V_ZWSTAND in thousandths of the unit
    const char* division = "";      // SPARTE
    const char* type = "";          // ABLESTYP, the code te614 names
    const char* planned = "";       // ABLESART, the category the reading was ordered as
    const char* actual = "";        // ISTABLART, the category it was taken as (te436)
    const char* unit = "";          // MASSREAD
};

struct TableShape {
    std::uint64_t seed = 1;
    std::int64_t readings = 0;
    std::uint64_t installationBase = 0; // installations count up from just above it
    std::uint64_t documentBase = 0;     // document numbers are base + day * 1,000,000 + n
};

struct TableStats {
    std::int64_t readings = 0;
    std::int64_t installations = 0;
    std::int64_t installationsWithPeriodic = 0; // with at least one reading of type "01"
};

class ReadingGenerator {
public:
    explicit ReadingGenerator(const TableShape& shape);

    // The next reading; false once all readings of the table are out.
    bool next(Reading& out);
    const TableStats& stats() const { return stats_; }

private:
    void makeInstallation();

    Random random_;
    std::int64_t remaining_;
    std::uint64_t installation_;
    std::uint64_t documentBase_;
    std::vector<std::uint32_t> documentsPerDay_;
    std::vector<Reading> pending_;
    std::size_t nextPending_ = 0;
    TableStats stats_;
};

// "2015-01-01" for day 0: the ISO form in which ADAT is stored.
std::string isoDate(int day);

} // namespace pellmor::demo
