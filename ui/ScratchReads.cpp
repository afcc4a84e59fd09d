/*
 * Keeps a step from reading scratch tables that another run rewrote. The query is parsed to find
 * the scratch tables it reads, and each one is checked against this copy's stamp in the workspace
 * before the query runs and again after. A refusal, or row digests that differ between the two
 * checks, becomes the run's failure; the dataset is then closed and the count set to zero.
 */
#include "ui/ScratchReads.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "engines/IgnoredErrors.h"
#include "engines/ProgramTables.h"
#include "jetsql/SqlError.h"
#include "jetsql/SqlParser.h"
#include "jetsql/SqlReadOnlyQuery.h"
#include "trail/ScratchStamp.h"
#include "ui/DbAccess.h"
#include "ui/Workspace.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace pellmor::ui {
namespace {

struct ScratchLook {
    std::string refusal; // why the step must not go on; empty when it may
    // Entries of the form "TABLE:digest" joined by ";"; a table whose reading has no digest adds
    // nothing.
    std::string digests;
};

// TMP1 and TMP2 as the query names them, in capitals, each once; none for a
// text the reader cannot read (the step then fails with its own reason).
std::vector<std::string> scratchTablesRead(const std::string& query)
{
    std::vector<std::string> scratch;
    try {
        for (const std::string& table : jetsql::readOnlyQuery(jetsql::parseSql(query)).tables) {
            // The names are upper-cased, so "tmp1" and "TMP1" are counted once.
            const std::string name = QString::fromStdString(table).toUpper().toStdString();
            if (data::isScratchTable(name) && std::find(scratch.begin(), scratch.end(), name) == scratch.end())
                scratch.push_back(name);
        }
    } catch (const jetsql::SqlSyntaxError&) {
        // The step's own run says why the text cannot be read.
    }
    return scratch;
}

ScratchLook lookAtScratchTables(Workspace& workspace, const std::vector<std::string>& tables)
{
    ScratchLook look;
    data::Engine& engine = DbAccess->ADOConnection1.engine();
    for (const std::string& table : tables) {
        const data::ScratchReading reading = data::readingOfScratchTable(engine, table, workspace.scratchStamp(table));
        // The first refusal ends the look: later tables are not read, and the digests gathered so
        // far are dropped.
        if (!reading.refusal.empty())
            return {reading.refusal, {}};
        if (!reading.rowsDigest.empty())
            look.digests += (look.digests.empty() ? "" : ";") + table + ":" + reading.rowsDigest;
    }
    return look;
}

} // namespace

ScratchQueryRun rerunOverOwnScratch(Workspace& workspace, data::Dataset& dataset, const std::string& query,
                                    const std::function<void()>& afterClose)
{
    const std::vector<std::string> tables = scratchTablesRead(query);
    const ScratchLook before = lookAtScratchTables(workspace, tables);
    ScratchQueryRun out;
    out.digests = before.digests;
    // When the first look refuses, the query is not run, and the dataset is still closed further
    // down.
    if (!before.refusal.empty()) {
        out.run.failure = before.refusal;
    } else {
        out.run = data::rerunQuery(dataset, query, afterClose);
        // A failure of the run itself is returned as it is; this function does not close the
        // dataset in that case.
        if (out.run.failed())
            return out;
        const ScratchLook after = lookAtScratchTables(workspace, tables);
        out.run.failure = after.refusal;
        // A refusal from the second look comes first; the digest comparison applies only when both
        // looks passed.
        if (out.run.failure.empty() && after.digests != before.digests)
            out.run.failure =
                "a scratch table this step read was rewritten by another run while it was read; run it again";
    }
    if (out.run.failed()) {
        data::ignoringErrors("close the step that read another run's scratch table", [&] { dataset.close(); });
        // The count is set to zero so that callers keep no rows from a refused read.
        out.run.count = 0;
    }
    return out;
}

} // namespace pellmor::ui
