// Rewrites a scratch table (TMP1, TMP2): drop it, create it anew with one
// column ANLAGE varchar(20), and insert one row per installation in order
// through the scratch dataset, which stays open on the new table. A row that
// cannot be written does not stop the others; such rows are counted and the
// first reason kept, so the caller can report them once.
#pragma once

#include <functional>
#include <string>

namespace pellmor::data {

class Dataset;

struct ScratchWrite {
    int rowsWritten = 0;
    int rowsFailed = 0;
    std::string firstFailure;
};

// valueOf(i) gives the installation of row i, for i from 1 to count.
ScratchWrite rewriteScratchTable(Dataset& scratch, const std::string& table, int count,
                                 const std::function<const std::string&(int)>& valueOf);

} // namespace pellmor::data
