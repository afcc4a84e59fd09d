// The spreadsheet application as the grid export drives it: attach to it or
// start it, show it, hand it to the user, add a workbook, write single cells of
// the active sheet as text, number or date, make cells bold, fit columns, add
// the sheet of where the rows come from, and let go of it without quitting.
// Every failure is a SpreadsheetError.
#pragma once

#include "export/WorkbookProvenance.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace pellmor::exporting {

class SpreadsheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A day of the calendar and a time of that day, as a date cell holds it.
struct CellDate {
    int year = 1900;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    double second = 0;
};

class Workbook {
public:
    virtual ~Workbook() = default;
    // Range(address, address).Value := text, on the active sheet; the text
    // stays text even when it reads as a number ("007" keeps its zeros).
    virtual void setCellText(const std::string& address, const std::string& text) = 0;
    // Range(address, address).Value := number.
    virtual void setCellNumber(const std::string& address, double number) = 0;
    // Range(address, address).Value := date; .NumberFormat := numberFormat
    // ("dd.mm.yyyy": m is the month, after h the minute).
    virtual void setCellDate(const std::string& address, const CellDate& date, const std::string& numberFormat) = 0;
    // Range(address, address).Font.Bold := true.
    virtual void setCellBold(const std::string& address) = 0;
    // ActiveSheet.Columns("A:K").EntireColumn.AutoFit.
    virtual void autoFitColumns(const std::string& columns) = 0;
    // Adds the sheet "Query" after the active one, which stays active; the
    // active sheet is complete then and takes no more cells.
    virtual void addProvenanceSheet(const WorkbookProvenance& provenance) = 0;
};

class SpreadsheetApplication {
public:
    virtual ~SpreadsheetApplication() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void setUserControl(bool userControl) = 0;
    // Workbooks.Add with the user's locale: a new, empty workbook, active.
    virtual Workbook& addWorkbook(const std::string& locale) = 0;
    // Lets go of the application without quitting it; the user keeps the workbook.
    virtual void release() = 0;
    // The file of the last workbook, complete once released; empty when none.
    virtual std::string workbookFile() const = 0;
};

// Attaches to the spreadsheet application or starts it.
class SpreadsheetConnector {
public:
    virtual ~SpreadsheetConnector() = default;
    virtual std::unique_ptr<SpreadsheetApplication> attachOrStart() = 0;
};

} // namespace pellmor::exporting
