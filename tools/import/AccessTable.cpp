/*
 * Streams one Access table through a separate worker process. The worker opens the file with
 * MdbReader and sends each row as a message; readRows decodes each row into one reused Row and
 * hands it to the sink. A Failure message, or a worker that stops before Done, becomes an
 * ImportError naming the file, the table and a row. limits sets the worker's processor time from
 * the table's row count.
 */
#include "tools/import/AccessTable.h"

#include "tools/import/AccessLibmdb.h"
#include "tools/import/AccessWorker.h"

#include <algorithm>

namespace pellmor::importing {

AccessTable::AccessTable(std::filesystem::path file, std::string charset, AccessTableInfo info,
                         std::chrono::milliseconds stallTimeout)
    : file_(std::move(file)), charset_(std::move(charset)), info_(std::move(info)), stallTimeout_(stallTimeout)
{
}

access::WorkerLimits AccessTable::limits() const
{
    // Enough memory for a memo of several hundred MB with its UTF-8 copy, and
    // processor time far beyond what reading the rows the definition counts
    // takes (well over 10,000 a second).
    constexpr unsigned kSecondsAtLeast = 60;
    constexpr std::int64_t kRowsPerSecond = 10000;
    access::WorkerLimits limits;
    // For example, 1,000,000 rows give 60 + 100 = 160 seconds. A negative row count counts as 0.
    limits.cpuSeconds = kSecondsAtLeast + static_cast<unsigned>(std::max<std::int64_t>(info_.rowCount, 0) / kRowsPerSecond);
    return limits;
}

std::int64_t AccessTable::readRows(const std::function<void(const Row&)>& sink)
{
    std::int64_t rows = 0;
    try {
        access::Worker worker(
            [this](access::MessageWriter& out) {
                access::MdbReader reader(file_.string(), charset_);
                out.done(reader.readRows(info_, [&](const Row& row) { out.row(row); }));
            },
            stallTimeout_, limits());
        // One Row, sized to the columns, is overwritten by each message, so a sink that keeps a
        // row must copy it.
        Row row(info_.columns.size());
        bool done = false;
        while (const auto message = worker.next()) {
            switch (message->kind) {
            case access::MessageKind::Row:
                access::decodeRow(message->payload, row);
                ++rows;
                sink(row);
                break;
            case access::MessageKind::Failure: {
                const access::FailureMessage failure = access::decodeFailure(message->payload);
                throw ImportError(file_.string(), info_.name, failure.row, failure.reason);
            }
            case access::MessageKind::Done:
                done = true;
                break;
            case access::MessageKind::Table:
                break;
            }
        }
        if (!done)
            throw access::WorkerFailure("the Access reader ended without finishing the table");
    } catch (const access::WorkerFailure& e) {
        // rows + 1 is the 1-based row being read when the worker failed. For example, after 41
        // delivered rows the error names row 42.
        throw ImportError(file_.string(), info_.name, rows + 1, e.what());
    }
    return rows;
}

} // namespace pellmor::importing
