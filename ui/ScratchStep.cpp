#include "ui/ScratchStep.h"

#include "check/TextSlots.h"
#include "data/CutOffs.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "digest/TrailSwitch.h"
#include "engines/Engine.h"
#include "engines/IgnoredErrors.h"
#include "trail/HistoryTrail.h"
#include "ui/StepTrail.h"
#include "ui/Workspace.h"

#include <stdexcept>

namespace pellmor::ui {

namespace {

// Whether the rewrite must stand or fall with the step's entry: on a server
// whose administrator requires the trail, a step refused for want of its
// entry must not have rewritten the table first. A setting that cannot be
// read is taken as given.
bool rewriteWithEntry(data::Engine& engine)
{
    if (engine.kind() != data::EngineKind::Postgres || !data::trailKept())
        return false;
    try {
        return data::trailRequired(engine);
    } catch (const std::exception& unread) {
        data::logIgnoredError("read whether the audit trail is required", unread);
        return true;
    }
}

void reportUnwritten(ScratchStep& step, const char* table)
{
    if (step.written.rowsFailed > 0)
        step.unwrittenReport = QString("%1 of %2 installations could not be written to %3.\n%4")
                                   .arg(step.written.rowsFailed)
                                   .arg(step.copied)
                                   .arg(table)
                                   .arg(QString::fromStdString(step.written.reasons));
}

} // namespace

ScratchStep runScratchStep(const ScratchStepInput& input)
{
    ScratchStep step;
    const int cutOff = data::kInstallationCutOff.rows;
    step.cutOff = input.rows > cutOff;
    step.copied = step.cutOff ? cutOff : input.rows;
    step.walk = check::walkFieldIntoSlots(input.result, "ANLAGE", input.store, step.copied);
    data::Engine& engine = input.scratch.connection().engine();
    const auto valueOf = [&input](int i) -> const std::string& { return input.store.at(i); };
    std::optional<data::ScratchStamp>& ownStamp = input.workspace.scratchStamp(input.table);
    const std::optional<data::ScratchStamp> stampBefore = ownStamp;
    const data::ScratchStamping stamping = data::stampingFor(engine, input.table, ownStamp);
    data::HistoryEntry entry = stepEntry(input.action, input.workspace, input.query, input.result, input.rows,
                                         step.cutOff, input.started);

    if (rewriteWithEntry(engine)) {
        data::EntryInUnit pending;
        const data::WholeRewrite whole{[&engine] { data::beginUnitForEntry(engine); },
                                       [&](const data::ScratchWrite& written) {
                                           entry.scratchWritten = written.rowsWritten;
                                           entry.scratchFailed = written.rowsFailed;
                                           pending = data::appendEntryInUnit(engine, entry);
                                       }};
        step.written = data::rewriteScratchTable(input.scratch, input.table, step.copied, valueOf, stamping, &whole);
        reportUnwritten(step, input.table);
        if (step.written.undone.empty()) {
            data::entryCommitted(pending);
        } else {
            // The table holds what it held, and so does the note of it.
            ownStamp = stampBefore;
            data::entryNotWritten(std::runtime_error(step.written.undone));
            step.trailRefusal = requiredTrailRefusal(step.written.undone);
        }
        return step;
    }

    step.written = data::rewriteScratchTable(input.scratch, input.table, step.copied, valueOf, stamping);
    reportUnwritten(step, input.table);
    entry.scratchWritten = step.written.rowsWritten;
    entry.scratchFailed = step.written.rowsFailed;
    if (step.written.cutShort) {
        // The table does not hold what the step found: the engine gave up
        // in the middle. The result is shown, with the report; the step
        // did not do all it is for.
        entry.fail(step.unwrittenReport.toStdString());
        recordStep(entry);
    } else {
        step.trailRefusal = recordShownStep(entry);
    }
    return step;
}

} // namespace pellmor::ui
