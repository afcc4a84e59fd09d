// Whether a statement only reads: a query (SELECT with its UNIONs, derived
// tables and subqueries, or a crosstab) that calls no function but Jet's and
// the standard aggregates. A text read from a table others can write is run
// only so: on a server, a name the dialect does not know goes out as written
// and may be any server function, say pg_terminate_backend or lo_export, and
// a CAST to a type of someone's making runs that someone's function.
// "SELECT Sum(ZW) FROM eabl" passes; "SELECT lo_export(1, '/tmp/x')" is
// refused: "line 1, column 8, the function lo_export, neither Jet's nor a
// standard aggregate".
#pragma once

#include "jetsql/SqlTree.h"

#include <string>
#include <vector>

namespace pellmor::jetsql {

struct ReadOnlyQuery {
    // What keeps the statement from being a read-only query, after the line
    // and column where it stands; empty when it is one.
    std::string refusal;
    // The tables it names, each once, in the order written.
    std::vector<std::string> tables;
};

ReadOnlyQuery readOnlyQuery(const ParsedStatement& statement);

} // namespace pellmor::jetsql
