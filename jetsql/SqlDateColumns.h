// Which columns of a statement's result hold dates. An engine that keeps
// dates as text (SQLite) knows the declared type of a plain column only, so
// Min(ADAT), DateAdd("m", 1, ADAT) or IIf(x, ADAT, Null) would come back as
// ISO text beside the stored dates shown "dd.mm.yyyy". The reader knows what
// an expression yields: a date literal, a date function, an aggregate or a
// choice of dates, a column declared as a date.
#pragma once

#include "jetsql/SqlTree.h"

#include <functional>
#include <string>
#include <vector>

namespace pellmor::jetsql {

// Whether the column of a named table is declared as a date or time; false
// when the table or the column is not known.
using DateColumnLookup = std::function<bool(const std::string& table, const std::string& column)>;

struct ResultDates {
    // The result's first columns, up to the first * (which the engine expands).
    std::vector<bool> leading;
    // The columns after the last *, aligned to the result's end; empty without *.
    std::vector<bool> trailing;
    // A crosstab: every column after its row headings holds the pivoted value.
    bool pivotColumns = false;

    // Whether column i of a result of `count` columns holds dates.
    bool isDate(int column, int count) const;
};

ResultDates resultDates(const ParsedStatement& statement, const DateColumnLookup& lookup);

} // namespace pellmor::jetsql
