#include "ui/ScratchReads.h"

#include "data/Connection.h"
#include "engines/ProgramTables.h"
#include "jetsql/SqlError.h"
#include "jetsql/SqlParser.h"
#include "jetsql/SqlReadOnlyQuery.h"
#include "trail/ScratchStamp.h"
#include "ui/DbAccess.h"
#include "ui/Workspace.h"

#include <QString>

#include <algorithm>

namespace pellmor::ui {
std::vector<std::string> scratchTablesRead(const std::string& query)
{
    std::vector<std::string> scratch;
    try {
        for (const std::string& table : jetsql::readOnlyQuery(jetsql::parseSql(query)).tables) {
            const std::string name = QString::fromStdString(table).toUpper().toStdString();
            if (data::isScratchTable(name) && std::find(scratch.begin(), scratch.end(), name) == scratch.end())
                scratch.push_back(name);
        }
    } catch (const jetsql::SqlSyntaxError&) {
        // The step's own run says why the text cannot be read.
    }
    return scratch;
}

ScratchReads lookAtScratchTables(Workspace& workspace, const std::vector<std::string>& tables)
{
    ScratchReads reads;
    data::Engine& engine = DbAccess->ADOConnection1.engine();
    for (const std::string& table : tables) {
        const data::ScratchReading reading =
            data::readingOfScratchTable(engine, table, workspace.scratchStamp(table));
        if (!reading.refusal.empty())
            return {reading.refusal, {}};
        if (!reading.rowsDigest.empty())
            reads.digests += (reads.digests.empty() ? "" : ";") + table + ":" + reading.rowsDigest;
    }
    return reads;
}

ScratchReads lookAgainAfterReading(Workspace& workspace, const std::vector<std::string>& tables,
                                   const ScratchReads& before)
{
    ScratchReads after = lookAtScratchTables(workspace, tables);
    if (after.refusal.empty() && after.digests != before.digests)
        after.refusal = "a scratch table this step read was rewritten by another run while it was read; run it again";
    return after;
}

} // namespace pellmor::ui
