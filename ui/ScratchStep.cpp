#include "ui/ScratchStep.h"

#include "check/TextSlots.h"
#include "data/CutOffs.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "ui/StepTrail.h"
#include "ui/Workspace.h"

namespace pellmor::ui {

ScratchStep runScratchStep(const ScratchStepInput& input)
{
    ScratchStep step;
    const int cutOff = data::kInstallationCutOff.rows;
    step.cutOff = input.rows > cutOff;
    step.copied = step.cutOff ? cutOff : input.rows;
    step.walk = check::walkFieldIntoSlots(input.result, "ANLAGE", input.store, step.copied);
    step.written = data::rewriteScratchTable(
        input.scratch, input.table, step.copied, [&input](int i) -> const std::string& { return input.store.at(i); },
        data::stampingFor(input.scratch.connection().engine(), input.table,
                          input.workspace.scratchStamp(input.table)));
    if (step.written.rowsFailed > 0)
        step.unwrittenReport = QString("%1 of %2 installations could not be written to %3.\n%4")
                                   .arg(step.written.rowsFailed)
                                   .arg(step.copied)
                                   .arg(input.table)
                                   .arg(QString::fromStdString(step.written.reasons));

    data::HistoryEntry entry = stepEntry(input.action, input.workspace, input.query, input.result, input.rows,
                                         step.cutOff, input.started);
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
