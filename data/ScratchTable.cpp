#include "data/ScratchTable.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/QueryRun.h"
#include "digest/ResultDigest.h"
#include "engines/Batch.h"
#include "engines/DbError.h"
#include "engines/Engine.h"
#include "engines/IgnoredErrors.h"
#include "engines/ProgramTables.h"

#include <algorithm>
#include <functional>
#include <future>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

namespace pellmor::data {
namespace {

// A refused run is split in halves until its parts are this short; then its
// rows go in one at a time.
constexpr int kRowsOneByOne = 100;

// Counts the rows as they go in, and takes back those of a unit the engine
// rolled back or could not commit.
class RowLedger {
public:
    explicit RowLedger(ScratchWrite& result)
        : result_(result)
    {
    }

    void written(int row)
    {
        ++result_.rowsWritten;
        ++sinceBegin_;
        rows_.push_back(row);
    }
    void failed(const std::exception& error, int rows = 1)
    {
        result_.rowsFailed += rows;
        const std::string reason = error.what();
        if (result_.reasons.find(reason) == std::string::npos)
            result_.reasons += (result_.reasons.empty() ? "" : "\n") + reason;
    }
    // The engine undid every row since the unit began.
    void unitLost(const std::exception& error)
    {
        result_.rowsWritten -= sinceBegin_;
        rows_.resize(rows_.size() - static_cast<std::size_t>(sinceBegin_));
        failed(error, sinceBegin_);
        sinceBegin_ = 0;
        tableMoved_ = true;
        result_.cutShort = true;
    }
    void unitBegun() { sinceBegin_ = 0; }
    // Rows the dataset shows are no longer in the table.
    bool tableMoved() const { return tableMoved_; }
    ScratchWrite& result() { return result_; }
    // The rows in the table, by number, in the order they went in.
    const std::vector<int>& rows() const { return rows_; }

private:
    ScratchWrite& result_;
    int sinceBegin_ = 0;
    std::vector<int> rows_;
    bool tableMoved_ = false;
};

void beginBatch(std::optional<Batch>& batch, Dataset& scratch, RowLedger& ledger)
{
    batch.reset();
    // Without a unit the rows still go in, one at a time.
    ignoringErrors("begin the rows of the scratch table", [&] { batch.emplace(scratch.connection().engine()); });
    ledger.unitBegun();
}

// The rows as a query of the table's one column gives them back, as a set.
std::string rowsDigest(const std::vector<int>& rows, const std::function<const std::string&(int)>& valueOf)
{
    ResultDigest digest(RowOrder::Ignored);
    for (const int row : rows) {
        digest.addValue(valueOf(row));
        digest.endRow();
    }
    return digest.hex();
}

// The note of who wrote the table goes in with its rows; one that cannot be
// written leaves the rows as they are.
void stampRows(const ScratchStamping& stamping, const std::string& digest)
{
    if (stamping.stamp)
        ignoringErrors("note who wrote the scratch table", [&] { stamping.stamp(digest); });
}

// The unit the rows go in: a unit of the rows' own, begun anew when the
// engine loses it, or the caller's whole unit, whose loss ends the rewrite.
class RowsUnit {
public:
    RowsUnit(Dataset& scratch, RowLedger& ledger, const WholeRewrite* whole)
        : scratch_(scratch), ledger_(ledger), whole_(whole)
    {
        if (!whole_)
            beginBatch(batch_, scratch_, ledger_);
    }
    // After a write failed: whether the engine undid the unit's rows with it.
    bool lost() const
    {
        if (whole_)
            return !scratch_.connection().engine().inBatch();
        return batch_ && batch_->lostByEngine();
    }
    void lostWith(const std::exception& error)
    {
        if (whole_)
            throw DbError(ErrorKind::Other, 0, std::string("The unit of the rewrite was lost: ") + error.what());
        ledger_.unitLost(error);
        beginBatch(batch_, scratch_, ledger_);
    }
    // Throws for a whole unit, whose caller commits.
    void commit(const std::function<const std::string&(int)>& valueOf)
    {
        if (!batch_)
            return;
        try {
            batch_->commit();
        } catch (const std::exception& e) {
            ledger_.unitLost(e);
            ledger_.result().rowsDigest = rowsDigest({}, valueOf);
        }
    }

private:
    Dataset& scratch_;
    RowLedger& ledger_;
    const WholeRewrite* whole_;
    std::optional<Batch> batch_;
};

void withdrawDropAndCreate(Dataset& scratch, const std::string& table, const ScratchStamping& stamping)
{
    if (stamping.withdraw)
        ignoringErrors("withdraw the note of who wrote the scratch table", stamping.withdraw);
    sendStatement(scratch, "DROP TABLE " + table);
    sendStatement(scratch, "CREATE TABLE " + table + " " + scratchTableColumns(kScratchColumn));
}

void dropAndCreate(Dataset& scratch, const std::string& table, const ScratchStamping& stamping,
                   const WholeRewrite* whole)
{
    if (!whole) {
        // The note goes, and the table is made anew, in one unit: a unit
        // costs the engine more than its statements. A unit that does not
        // stand (a statement in it failed on a server, the unit lost) is
        // done again a statement at a time, as each may go.
        Engine& engine = scratch.connection().engine();
        bool inUnit = false;
        ignoringErrors("begin the unit that makes the scratch table anew", [&] {
            engine.beginBatch();
            inUnit = true;
        });
        withdrawDropAndCreate(scratch, table, stamping);
        if (inUnit && !ignoringErrors("commit the unit that makes the scratch table anew", [&] { engine.commitBatch(); })) {
            ignoringErrors("undo the unit that makes the scratch table anew", [&] { engine.rollbackBatch(); });
            withdrawDropAndCreate(scratch, table, stamping);
        }
        sendStatement(scratch, std::string("SELECT ") + kScratchColumn + " FROM " + table);
        return;
    }
    // In the whole unit a failed statement ends the unit: nothing may fail
    // on the way, and whatever does ends the rewrite.
    Engine& engine = scratch.connection().engine();
    if (stamping.withdraw)
        stamping.withdraw();
    engine.run("DROP TABLE IF EXISTS " + table);
    sendStatement(scratch, "CREATE TABLE " + table + " " + scratchTableColumns(kScratchColumn));
    sendStatement(scratch, std::string("SELECT ") + kScratchColumn + " FROM " + table);
    if (!scratch.isActive())
        throw DbError(ErrorKind::Database, 0, table + " could not be made anew in the unit of its rewrite.");
}

void writeTable(Dataset& scratch, const std::string& table, int count,
                const std::function<const std::string&(int)>& valueOf, const ScratchStamping& stamping,
                const WholeRewrite* whole, RowLedger& ledger)
{
    dropAndCreate(scratch, table, stamping, whole);

    // The rows go in as one unit of work, which keeps a million rows fast; a
    // row the engine refuses is undone alone.
    RowsUnit unit(scratch, ledger, whole);
    const auto writeOne = [&](int i) {
        ignoringErrors("append to the scratch table", [&] { scratch.append(); });
        try {
            scratch.setFieldText(kScratchColumn, valueOf(i));
            scratch.post();
            ledger.written(i);
        } catch (const std::exception& e) {
            scratch.cancel();
            if (unit.lost())
                unit.lostWith(e);
            ledger.failed(e);
        }
    };
    // The rows go in by runs, one statement a run: a statement per row costs
    // the engine more than the rows themselves. A run that is refused (a value
    // too long, a full disk) is undone whole and written again in halves, and
    // short parts row by row, so that one refused row never keeps the others
    // out.
    std::vector<std::string_view> run;
    const std::function<void(int, int)> writeRun = [&](int first, int last) {
        run.clear();
        for (int i = first; i <= last; ++i)
            run.push_back(valueOf(i));
        try {
            scratch.postRows("ANLAGE", run);
            for (int i = first; i <= last; ++i)
                ledger.written(i);
            return;
        } catch (const std::exception& e) {
            if (unit.lost())
                unit.lostWith(e);
        }
        if (last - first < kRowsOneByOne) {
            for (int i = first; i <= last; ++i)
                writeOne(i);
            return;
        }
        const int middle = first + (last - first) / 2;
        writeRun(first, middle);
        writeRun(middle + 1, last);
    };
    // The digest of every row is taken on a thread of its own while the rows
    // go in: the rows stay unchanged in the caller's store until the rewrite
    // ends. Unless some were not written, it is the table's.
    std::future<std::string> everyRow = std::async(std::launch::async, [&valueOf, count] {
        std::vector<int> rows(static_cast<std::size_t>(count));
        std::iota(rows.begin(), rows.end(), 1);
        return rowsDigest(rows, valueOf);
    });
    const int rowsPerRun = std::max(1, scratch.connection().engine().rowsPerBulkWrite());
    for (int first = 1; first <= count; first += rowsPerRun)
        writeRun(first, std::min(count, first + rowsPerRun - 1));
    std::string digestOfEveryRow = everyRow.get();
    ledger.result().rowsDigest = static_cast<int>(ledger.rows().size()) == count ? std::move(digestOfEveryRow)
                                                                                 : rowsDigest(ledger.rows(), valueOf);
    stampRows(stamping, ledger.result().rowsDigest);
    unit.commit(valueOf);
    if (ledger.tableMoved())
        sendStatement(scratch, "SELECT ANLAGE FROM " + table);
}

} // namespace

ScratchWrite rewriteScratchTable(Dataset& scratch, const std::string& table, int count,
                                 const std::function<const std::string&(int)>& valueOf,
                                 const ScratchStamping& stamping, const WholeRewrite* whole)
{
    ScratchWrite result;
    RowLedger ledger(result);
    Engine& engine = scratch.connection().engine();
    try {
        engine.prepareScratchTable(table);
    } catch (const std::exception& e) {
        // Without its place the table cannot take a row: all are counted, with the reason.
        ledger.failed(e, count);
        return result;
    }
    try {
        if (whole)
            whole->begin();
        writeTable(scratch, table, count, valueOf, stamping, whole, ledger);
        if (whole) {
            whole->beforeCommit(result);
            engine.commitBatch();
        }
    } catch (const std::exception& e) {
        if (!whole)
            throw;
        // Nothing of the rewrite stands: the engine undoes the drop as well.
        ignoringErrors("undo the rewrite of the scratch table", [&] { engine.rollbackBatch(); });
        result = ScratchWrite{};
        result.rowsFailed = count;
        result.cutShort = true;
        result.undone = e.what();
        result.reasons = e.what();
        sendStatement(scratch, "SELECT ANLAGE FROM " + table);
    }
    return result;
}

} // namespace pellmor::data
