// Rows of a PostgreSQL result, read in text form, put into the compact
// snapshot the way the SQLite engine puts its values: whole numbers as
// integers, floating-point numbers in their shortest form, exact decimals with
// all their digits but without the trailing zeros of their scale (88.000 is
// 88, as a decimal column shows it on the embedded engine), booleans as Jet's
// -1 and 0, bytea as the bytes it holds.
#pragma once

#include "engines/Snapshot.h"

#include <memory>
#include <vector>

struct pg_result;

namespace pellmor::data {

class PostgresSnapshotBuilder {
public:
    // Takes the column layout from a result that describes the rows.
    explicit PostgresSnapshotBuilder(const pg_result* described);

    // Adds the rows of one result (one row in single-row mode), keeping at
    // most rowLimit rows in all (every row when negative) and counting the rest.
    void addRows(const pg_result* rows, int rowLimit);
    std::unique_ptr<Snapshot> finish();

private:
    enum class Kind { Integer, Real, Decimal, Text, Boolean, Bytes };
    void addValue(Kind kind, const char* text, int length);

    std::vector<Kind> kinds_;
    std::unique_ptr<Snapshot> snapshot_;
};

} // namespace pellmor::data
