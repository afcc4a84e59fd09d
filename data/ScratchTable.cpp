#include "data/ScratchTable.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DbError.h"

namespace pellmor::data {
namespace {

// One unit of close, set the text, open: any error ends the unit and is
// ignored (a DROP of a missing table, the missing row set of DROP and CREATE).
void sendIgnoringErrors(Dataset& scratch, const std::string& sql)
{
    try {
        scratch.close();
        scratch.setCommandText(sql);
        scratch.open();
    } catch (const std::exception&) {
    }
}

} // namespace

ScratchWrite rewriteScratchTable(Dataset& scratch, const std::string& table, int count,
                                 const std::function<const std::string&(int)>& valueOf)
{
    sendIgnoringErrors(scratch, "DROP TABLE " + table);
    sendIgnoringErrors(scratch, "CREATE TABLE " + table + " (ANLAGE varchar(20))");
    sendIgnoringErrors(scratch, "SELECT ANLAGE FROM " + table);

    ScratchWrite result;
    const auto fail = [&](const std::exception& e) {
        if (result.rowsFailed++ == 0)
            result.firstFailure = e.what();
    };
    // The rows go in as one unit of work: each is in the table when the run
    // ends, and a row the engine refuses is undone alone.
    bool batch = false;
    try {
        scratch.connection().engine().beginBatch();
        batch = true;
    } catch (const std::exception&) {
    }
    for (int i = 1; i <= count; ++i) {
        try {
            scratch.append();
        } catch (const std::exception&) {
        }
        try {
            scratch.setFieldText("ANLAGE", valueOf(i));
            scratch.post();
            ++result.rowsWritten;
        } catch (const std::exception& e) {
            scratch.cancel();
            fail(e);
        }
    }
    if (batch) {
        try {
            scratch.connection().engine().commitBatch();
        } catch (const std::exception& e) {
            try {
                scratch.connection().engine().rollbackBatch();
            } catch (const std::exception&) {
            }
            result.rowsFailed += result.rowsWritten;
            result.rowsWritten = 0;
            result.firstFailure = e.what();
            // The dataset's snapshot no longer matches the table: read it anew.
            sendIgnoringErrors(scratch, "SELECT ANLAGE FROM " + table);
        }
    }
    return result;
}

} // namespace pellmor::data
