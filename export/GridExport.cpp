/*
 * Copies a dataset's snapshot into a new workbook. exportDataset attaches to the application and
 * runs writeRows, which writes a bold header of the field names at firstRow and one row per record
 * below it. writeRows then fits the written columns and adds the provenance sheet. The application
 * is released whether or not writing failed, and the first failure is rethrown after the release.
 * Column names come from a table of kLastColumn entries, so a field placed past it throws.
 */
#include "export/GridExport.h"

#include "data/Dataset.h"
#include "engines/DbError.h"
#include "export/CellValue.h"
#include "export/ColumnNames.h"
#include "export/Spreadsheet.h"

#include <exception>

namespace pellmor::exporting {
namespace {

// With firstColumn 1 and 3 fields, positions 1..3 are looked up; a position outside the table
// throws rather than indexing past it.
const std::string& columnName(const std::vector<std::string>& names, int position)
{
    if (position < 1 || position > static_cast<int>(names.size()))
        throw SpreadsheetError("Column " + std::to_string(position) + " lies beyond the last column of a workbook.");
    return names[position - 1];
}

void writeCell(Workbook& workbook, const std::string& address, const CellValue& value)
{
    // An Empty value writes nothing, so its cell stays blank.
    switch (value.kind) {
    case CellValue::Kind::Empty:
        break;
    case CellValue::Kind::Number:
        workbook.setCellNumber(address, value.number);
        break;
    case CellValue::Kind::Date:
        workbook.setCellDate(address, value.date, std::string(value.numberFormat));
        break;
    case CellValue::Kind::Text:
        workbook.setCellText(address, value.text);
        break;
    }
}

void writeRows(data::Dataset& dataset, const std::vector<std::string>& fieldNames, int firstColumn,
               int firstRow, SpreadsheetApplication& application, const std::string& locale,
               WorkbookProvenance& provenance)
{
    application.setVisible(true);
    application.setUserControl(true);
    Workbook& workbook = application.addWorkbook(locale);
    const std::vector<std::string> names = BuildColumnNames(kLastColumn);
    const int fields = static_cast<int>(fieldNames.size());

    int row = firstRow;
    for (int i = 1; i <= fields; ++i) {
        const std::string address = columnName(names, firstColumn + i - 1) + std::to_string(row);
        workbook.setCellText(address, fieldNames[i - 1]);
        workbook.setCellBold(address);
    }

    // The records are read straight from the snapshot; the cursor then moves
    // once to where a walk through every record leaves it: at the end.
    const data::Snapshot* snapshot = dataset.snapshot();
    // Every field is looked up before any record is written, so a missing field throws with only
    // the header on the sheet.
    std::vector<int> columns;
    for (const std::string& field : fieldNames) {
        const int column = snapshot->columnIndex(field);
        if (column < 0)
            throw data::DbError(data::ErrorKind::Other, 0, "The result has no field " + field + ".");
        columns.push_back(column);
    }
    // Record 0 goes into row firstRow + 1: with firstRow 1 and 3 records, the data fills rows 2 to
    // 4.
    for (int record = 0; record < snapshot->rowCount(); ++record) {
        ++row;
        for (int i = 1; i <= fields; ++i)
            writeCell(workbook, columnName(names, firstColumn + i - 1) + std::to_string(row),
                      cellValue(*snapshot, record, columns[i - 1]));
    }
    // Moving to the last record and then past it leaves the dataset where a full walk ends; an
    // empty result leaves the cursor where it was.
    if (snapshot->rowCount() > 0) {
        dataset.moveTo(snapshot->rowCount() - 1);
        dataset.next();
    }
    // Fits from firstColumn's column to the last field's column; with no fields there is no range
    // to fit.
    if (fields > 0)
        workbook.autoFitColumns(columnName(names, firstColumn) + ":" + columnName(names, firstColumn + fields - 1));
    // Counts snapshot records only, not the header row.
    provenance.rows = snapshot->rowCount();
    workbook.addProvenanceSheet(provenance);
}

} // namespace

std::string exportDataset(data::Dataset& dataset, const std::vector<std::string>& fieldNames, int firstColumn,
                          int firstRow, SpreadsheetConnector& connector, const std::string& locale,
                          WorkbookProvenance provenance)
{
    std::unique_ptr<SpreadsheetApplication> application = connector.attachOrStart();
    // A writing failure is held, not thrown, so release still runs. A release failure is kept only
    // when writing succeeded, so the first failure is the one the caller gets.
    std::exception_ptr failure;
    try {
        writeRows(dataset, fieldNames, firstColumn, firstRow, *application, locale, provenance);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        application->release();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // Reached only when writing and release both succeeded.
    return application->workbookFile();
}

} // namespace pellmor::exporting
