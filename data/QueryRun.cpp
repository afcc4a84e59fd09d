/*
 * Runs SQL on a Dataset in two ways. rerunQuery guards close and setting the text each on its own,
 * then reports open and count in a QueryRun. sendStatement keeps close, text and open in one try
 * block.
 */
#include "data/QueryRun.h"

#include "data/Dataset.h"
#include "engines/DbError.h"
#include "engines/IgnoredErrors.h"

namespace pellmor::data {
namespace {
// Builds the log label, e.g. an object named orders gives "orders close".
std::string step(const Dataset& dataset, const char* what) { return dataset.objectName().toStdString() + " " + what; }
} // namespace

QueryRun rerunQuery(Dataset& dataset, std::string sql, const std::function<void()>& afterClose)
{
    QueryRun run;
    ignoringErrors(step(dataset, "close"), [&] { dataset.close(); });
    if (afterClose)
        afterClose();
    ignoringErrors(step(dataset, "set query text"), [&] { dataset.setCommandText(std::move(sql)); });
    try {
        dataset.setFiltered(false);
        dataset.open();
        run.opened = true;
        run.count = dataset.recordCount();
    } catch (const std::exception& e) {
        // opened shows which step threw: false means open failed, true means recordCount failed.
        logIgnoredError(step(dataset, run.opened ? "record count" : "open"), e);
        run.failure = e.what();
        // An empty message would leave failed() false and the run would look successful.
        if (run.failure.empty())
            run.failure = "unknown cause";
    }
    return run;
}

void sendStatement(Dataset& dataset, std::string sql)
{
    try {
        dataset.close();
        dataset.setCommandText(std::move(sql));
        dataset.open();
    } catch (const NoRowSetError&) {
        // DROP and CREATE were carried out; there is nothing to show.
    } catch (const std::exception& e) {
        logIgnoredError(step(dataset, "statement"), e);
    }
}

} // namespace pellmor::data
