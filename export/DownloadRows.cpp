/*
 * Serves the ten download columns straight from a query snapshot, without copying rows. fill looks
 * up each field's snapshot column once and caps the record count. at and appendCsvValue then read
 * record r, column c as snapshot row r-1 at that column. Outside 1..count or 1..10, or for a field
 * the snapshot lacks, they give or append nothing.
 */
#include "export/DownloadRows.h"

#include "engines/Snapshot.h"
#include "export/Download.h"
#include "export/DownloadColumns.h"
#include "export/SpreadsheetFormula.h"

#include <algorithm>

namespace pellmor::exporting {

const std::array<std::string_view, DownloadRows::kColumns>& DownloadRows::fieldNames()
{
    // Built once from kDownloadColumns on the first call and shared after that.
    static const std::array<std::string_view, kColumns> names = [] {
        std::array<std::string_view, kColumns> fields;
        for (std::size_t k = 0; k < kColumns; ++k)
            fields[k] = kDownloadColumns[k].field;
        return fields;
    }();
    return names;
}

void DownloadRows::fill(std::shared_ptr<const data::Snapshot> snapshot, int n)
{
    clear();
    // A null snapshot leaves count 0, so every at gives an empty string.
    if (!snapshot)
        return;
    // A negative index marks a field the result lacks; that column then stays empty.
    for (int k = 0; k < kColumns; ++k)
        columns_[k] = snapshot->columnIndex(fieldNames()[k]);
    // n 5 with 3 rows gives 3, a negative n gives 0, and more rows than kCapacity give kCapacity.
    count_ = std::clamp(std::min(n, snapshot->rowCount()), 0, kCapacity);
    snapshot_ = std::move(snapshot);
}

void DownloadRows::clear()
{
    snapshot_.reset();
    count_ = 0;
}

void DownloadRows::appendCsvValue(std::string& line, int record, int column) const
{
    if (record < 1 || record > count_ || column < 1 || column > kColumns || columns_[column - 1] < 0)
        return;
    // The text goes into line first. Only a value that needs quotes or the formula guard is copied
    // out, cut off and rewritten through csvValue: a;b becomes "a;b".
    const std::size_t start = line.size();
    snapshot_->appendText(line, record - 1, columns_[column - 1]);
    const std::string_view written = std::string_view(line).substr(start);
    const CsvValueLook look = lookAtCsvValue(written);
    if (!look.needsQuotes && !look.formula)
        return;
    const std::string value(written);
    line.resize(start);
    line += csvValue(value);
}

std::string DownloadRows::at(int record, int column) const
{
    if (record < 1 || record > count_ || column < 1 || column > kColumns || columns_[column - 1] < 0)
        return {};
    return snapshot_->text(record - 1, columns_[column - 1]);
}

} // namespace pellmor::exporting
