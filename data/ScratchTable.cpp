#include "data/ScratchTable.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/QueryRun.h"
#include "engines/Batch.h"
#include "engines/IgnoredErrors.h"
#include "engines/ProgramTables.h"

#include <algorithm>
#include <functional>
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

    void written()
    {
        ++result_.rowsWritten;
        ++sinceBegin_;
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
        failed(error, sinceBegin_);
        sinceBegin_ = 0;
        tableMoved_ = true;
    }
    void unitBegun() { sinceBegin_ = 0; }
    // Rows the dataset shows are no longer in the table.
    bool tableMoved() const { return tableMoved_; }

private:
    ScratchWrite& result_;
    int sinceBegin_ = 0;
    bool tableMoved_ = false;
};

void beginBatch(std::optional<Batch>& batch, Dataset& scratch, RowLedger& ledger)
{
    batch.reset();
    // Without a unit the rows still go in, one at a time.
    ignoringErrors("begin the rows of the scratch table", [&] { batch.emplace(scratch.connection().engine()); });
    ledger.unitBegun();
}

} // namespace

ScratchWrite rewriteScratchTable(Dataset& scratch, const std::string& table, int count,
                                 const std::function<const std::string&(int)>& valueOf)
{
    ScratchWrite result;
    RowLedger ledger(result);
    try {
        scratch.connection().engine().prepareScratchTable(table);
    } catch (const std::exception& e) {
        // Without its place the table cannot take a row: all are counted, with the reason.
        ledger.failed(e, count);
        return result;
    }
    sendStatement(scratch, "DROP TABLE " + table);
    sendStatement(scratch, "CREATE TABLE " + table + " " + scratchTableColumns(kScratchColumn));
    sendStatement(scratch, std::string("SELECT ") + kScratchColumn + " FROM " + table);

    // The rows go in as one unit of work, which keeps a million rows fast; a
    // row the engine refuses is undone alone.
    std::optional<Batch> batch;
    beginBatch(batch, scratch, ledger);
    const auto writeOne = [&](int i) {
        ignoringErrors("append to the scratch table", [&] { scratch.append(); });
        try {
            scratch.setFieldText(kScratchColumn, valueOf(i));
            scratch.post();
            ledger.written();
        } catch (const std::exception& e) {
            scratch.cancel();
            if (batch && batch->lostByEngine()) {
                ledger.unitLost(e);
                ledger.failed(e);
                beginBatch(batch, scratch, ledger);
            } else {
                ledger.failed(e);
            }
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
                ledger.written();
            return;
        } catch (const std::exception& e) {
            if (batch && batch->lostByEngine()) {
                ledger.unitLost(e);
                beginBatch(batch, scratch, ledger);
            }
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
    const int rowsPerRun = std::max(1, scratch.connection().engine().rowsPerBulkWrite());
    for (int first = 1; first <= count; first += rowsPerRun)
        writeRun(first, std::min(count, first + rowsPerRun - 1));
    if (batch) {
        try {
            batch->commit();
        } catch (const std::exception& e) {
            ledger.unitLost(e);
        }
    }
    if (ledger.tableMoved())
        sendStatement(scratch, "SELECT ANLAGE FROM " + table);
    return result;
}

} // namespace pellmor::data
