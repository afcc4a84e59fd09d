// The rows of the last related-data download, held until the dialog is shown
// again: up to 2,000,000 records of ten values in the download order. The
// records are the rows of the query's snapshot itself, so the download holds
// its data once and not twice.
#pragma once

#include "data/CutOffs.h"
#include "export/DownloadColumns.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace pellmor::data {
class Snapshot;
}

namespace pellmor::exporting {

class DownloadRows {
public:
    static constexpr int kColumns = static_cast<int>(kDownloadColumns.size());
    static constexpr int kCutOff = data::kDownloadCutOff.rows;
    static constexpr int kCapacity = kCutOff + 1;
    // The fields of a download record, in their order.
    static const std::array<std::string_view, kColumns>& fieldNames();

    // Records 1..n become rows 1..n of the snapshot; a field the result lacks
    // gives empty values.
    void fill(std::shared_ptr<const data::Snapshot> snapshot, int n);
    void clear();
    int count() const { return count_; }
    // The text of column 1..10 of record 1..count; empty outside.
    std::string at(int record, int column) const;
    // Appends the value as a download file writes it (quoted where it must be).
    void appendCsvValue(std::string& line, int record, int column) const;

private:
    std::shared_ptr<const data::Snapshot> snapshot_;
    std::array<int, kColumns> columns_{};
    int count_ = 0;
};

} // namespace pellmor::exporting
