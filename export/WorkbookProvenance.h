// Where a workbook of the grid export comes from: the dialog, the data table,
// the reading type, the query its rows were read with, how many rows, when and
// by whom. The export writes it on the workbook's second sheet, "Query", so an
// auditor can tell months later what a workbook shows.
#pragma once

#include <QDateTime>

#include <string>

namespace pellmor::exporting {

struct WorkbookProvenance {
    std::string dialog; // the caption of the dialog whose grid was exported
    std::string table;
    std::string typeCode;
    std::string typeText;
    std::string query; // the command text the dataset was opened with
    long long rows = 0; // the records written below the header
    std::string time;
    std::string user;
    std::string host;
};

// Fills time, user and host: the time from the given clock reading, the user
// and host from the operating system.
void stampFromSystem(WorkbookProvenance& provenance, const QDateTime& now);

// The time as ISO 8601 with its offset from UTC, to the second:
// 2024-03-15 14:05:09 in Vienna's winter is "2024-03-15T14:05:09+01:00";
// UTC itself is "+00:00", never "Z".
std::string isoTimeWithOffset(const QDateTime& time);

} // namespace pellmor::exporting
