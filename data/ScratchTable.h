// Rewrites a scratch table (TMP1, TMP2): drop it, create it anew with one
// column ANLAGE varchar(20), and insert one row per installation in order
// through the scratch dataset, which stays open on the new table. A row that
// cannot be written does not stop the others. The count of failed rows is
// exact also when the engine gives up in the middle (a full disk, an I/O
// error) and takes back rows it had accepted: the rows in the table when the
// rewrite ends are exactly those not counted as failed, in their order.
#pragma once

#include <functional>
#include <string>

namespace pellmor::data {

class Dataset;

struct ScratchWrite {
    int rowsWritten = 0;
    int rowsFailed = 0;
    // The engine's reasons, each once, one a line.
    std::string reasons;
    // The engine gave up in the middle (a full disk, an I/O error, a lost
    // session) and took back rows it had accepted; rows it refused one by
    // one (a value too long) do not count here.
    bool cutShort = false;
    // The digest of the rows in the table, taken as a set (RowSetDigest)
    // of the one column as a query reads it back; empty when the table
    // could not be made.
    std::string rowsDigest;
    // A rewrite done as one unit (WholeRewrite) that was undone as a whole,
    // and why: the table keeps what it held before, and every row counts
    // as failed.
    std::string undone;
};

// Who wrote the table and what, kept beside it by the caller: `withdraw`
// runs before the table is dropped, `stamp` in the unit of its rows just
// before that unit commits, with the rows' digest, so that no state of the
// table but the one the rewrite leaves carries the rewrite's stamp.
struct ScratchStamping {
    std::function<void()> withdraw;
    std::function<void(const std::string& rowsDigest)> stamp;
};

// A rewrite that stands or falls with what the caller writes beside it:
// the drop, the new table, its rows and its note go in one unit, which
// `begin` opens; `beforeCommit` runs in it once they are in, and what it
// throws undoes the whole unit, as does a unit the engine loses. For an
// engine whose unit takes a table's drop and creation (PostgreSQL).
struct WholeRewrite {
    std::function<void()> begin;
    std::function<void(const ScratchWrite&)> beforeCommit;
};

// valueOf(i) gives the installation of row i, for i from 1 to count.
ScratchWrite rewriteScratchTable(Dataset& scratch, const std::string& table, int count,
                                 const std::function<const std::string&(int)>& valueOf,
                                 const ScratchStamping& stamping = {}, const WholeRewrite* whole = nullptr);

} // namespace pellmor::data
