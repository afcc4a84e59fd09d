// One table of an Access file as the import's source (ImportSource.h). Its
// definition is known from the file's opening (AccessFile.h); readRows starts
// a reading process (AccessWorker.h) and hands the rows over as they arrive,
// so a table of any size streams in bounded memory.
#pragma once

#include "tools/import/AccessSchema.h"
#include "tools/import/AccessWorker.h"
#include "tools/import/ImportSource.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace pellmor::importing {

class AccessTable : public TableSource {
public:
    AccessTable(std::filesystem::path file, std::string charset, AccessTableInfo info,
                std::chrono::milliseconds stallTimeout);

    const std::string& tableName() const override { return info_.name; }
    const std::vector<ImportColumn>& columns() const override { return info_.columns; }
    // The row count the table's definition keeps.
    std::optional<std::int64_t> expectedRows() const override { return info_.rowCount; }
    std::int64_t readRows(const std::function<void(const Row&)>& sink) override;

    // The table's unique indexes, its primary key among them. Access keeps
    // them, but a file's data need not honour them (a damaged file can hold a
    // duplicate): a writer that declares them finds out.
    const std::vector<AccessIndex>& uniqueIndexes() const { return info_.uniqueIndexes; }

private:
    access::WorkerLimits limits() const;

    std::filesystem::path file_;
    std::string charset_;
    AccessTableInfo info_;
    std::chrono::milliseconds stallTimeout_;
};

} // namespace pellmor::importing
