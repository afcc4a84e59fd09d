#include "export/XlsxSpreadsheet.h"

#include "export/CNumericLocale.h"
#include "export/ColumnNames.h"
#include "export/WorkbookFolder.h"
#include "export/XlsxProvenanceSheet.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

namespace pellmor::exporting {
namespace {

std::size_t characters(const std::string& utf8)
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(),
                                                  [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void check(lxw_error error, const char* step)
{
    if (error != LXW_NO_ERROR)
        throw SpreadsheetError(std::string(step) + ": " + lxw_strerror(error));
}

// Cells go to the worksheet row by row with little memory: the current row is
// kept until a later row begins, so a cell can still be made bold.
class XlsxWorkbook final : public Workbook {
public:
    explicit XlsxWorkbook(const std::string& path)
        : path_(path), scratchFolder_(workbookFolder().string())
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // The rows written so far wait in files of the run's own folder; the
        // text lives as long as the workbook, which may read it again.
        options.tmpdir = scratchFolder_.data();
        workbook_ = workbook_new_opt(path_.c_str(), &options);
        if (!workbook_)
            throw SpreadsheetError("The workbook " + path_ + " cannot be created.");
        sheet_ = workbook_add_worksheet(workbook_, nullptr);
        bold_ = workbook_add_format(workbook_);
        format_set_bold(bold_);
        if (!sheet_ || !bold_)
            throw SpreadsheetError("The worksheet cannot be created.");
        // A format gets its style number when first written out, and the
        // first sheet's last row goes out only at the close, after the sheet
        // Query's formats: bold takes its number now, so the first sheet's
        // cells read s="1" as in a workbook of that sheet alone.
        lxw_format_get_xf_index(bold_);
    }

    ~XlsxWorkbook() override
    {
        if (workbook_)
            workbook_close(workbook_); // a workbook abandoned by a failure still closes its files
    }

    void setCellText(const std::string& address, const std::string& text) override
    {
        Cell& cell = cellAt(address);
        cell.kind = Kind::Text;
        cell.text = text;
        cell.numberFormat.clear();
        shown(cell, characters(text));
    }

    void setCellNumber(const std::string& address, double number) override
    {
        Cell& cell = cellAt(address);
        cell.kind = Kind::Number;
        cell.number = number;
        cell.text.clear();
        cell.numberFormat.clear();
        // The shortest text of the number is what the spreadsheet shows in a
        // column wide enough for it ("1234.5", "1e-07" as "1E-07").
        char text[32];
        shown(cell, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, number).ptr - text));
    }

    void setCellDate(const std::string& address, const CellDate& date, const std::string& numberFormat) override
    {
        Cell& cell = cellAt(address);
        cell.kind = Kind::Date;
        cell.date = {date.year, date.month, date.day, date.hour, date.minute, date.second};
        cell.text.clear();
        cell.numberFormat = numberFormat;
        format(numberFormat, cell.bold); // made now, so its style number comes before the sheet Query's
        // A date is shown as long as its format: a digit for each letter.
        shown(cell, characters(numberFormat));
    }

    void setCellBold(const std::string& address) override
    {
        Cell& cell = cellAt(address);
        cell.bold = true;
        width(cell.column, cell.shown * 11 / 10 + 1);
    }

    void autoFitColumns(const std::string& columns) override
    {
        const std::size_t colon = columns.find(':');
        int first = 0, last = 0, row = 0;
        if (colon == std::string::npos || !parseCellAddress(columns.substr(0, colon) + "1", first, row)
            || !parseCellAddress(columns.substr(colon + 1) + "1", last, row) || last < first)
            throw SpreadsheetError("\"" + columns + "\" is not a range of columns.");
        for (int column = first; column <= last; ++column) {
            const auto it = widths_.find(column);
            const double chars = it == widths_.end() ? 0 : double(it->second);
            const double width = std::clamp(chars + 1.5, 3.0, 255.0);
            check(worksheet_set_column(sheet_, column - 1, column - 1, width, nullptr), "Fitting the columns");
        }
    }

    void addProvenanceSheet(const WorkbookProvenance& provenance) override
    {
        // The grid's rows are all written: the first sheet takes no more cells.
        flushRow();
        complete_ = true;
        const CNumericLocale pointNumbers;
        exporting::addProvenanceSheet(workbook_, provenance);
    }

    // Writes the last row and closes the workbook file.
    void finish()
    {
        flushRow();
        const CNumericLocale pointNumbers;
        lxw_workbook* workbook = workbook_;
        workbook_ = nullptr;
        check(workbook_close(workbook), "Writing the workbook");
    }

private:
    enum class Kind { Text, Number, Date };

    struct Cell {
        int column;
        Kind kind = Kind::Text;
        std::string text;
        double number = 0;
        lxw_datetime date{};
        std::string numberFormat; // empty: General
        std::size_t shown = 0;    // characters the cell shows
        bool bold = false;
    };

    Cell& cellAt(const std::string& address)
    {
        int column = 0, row = 0;
        if (!parseCellAddress(address, column, row))
            throw SpreadsheetError("\"" + address + "\" is not a cell address.");
        if (complete_)
            throw SpreadsheetError("The first sheet is complete; " + address + " comes too late.");
        if (row != row_) {
            if (row < row_)
                throw SpreadsheetError("Cells must be written row by row; " + address + " comes too late.");
            flushRow();
            row_ = row;
        }
        for (Cell& cell : cells_)
            if (cell.column == column)
                return cell;
        cells_.push_back({});
        cells_.back().column = column;
        return cells_.back();
    }

    // The cell format of a number format (empty: General) and boldness.
    lxw_format* format(const std::string& numberFormat, bool bold)
    {
        if (numberFormat.empty())
            return bold ? bold_ : nullptr;
        lxw_format*& made = formats_[{numberFormat, bold}];
        if (!made) {
            made = workbook_add_format(workbook_);
            if (!made)
                throw SpreadsheetError("The number format " + numberFormat + " cannot be created.");
            format_set_num_format(made, numberFormat.c_str());
            if (bold)
                format_set_bold(made);
            lxw_format_get_xf_index(made); // its style number now, as bold takes its own (see the constructor)
        }
        return made;
    }

    void flushRow()
    {
        const CNumericLocale pointNumbers;
        for (Cell& cell : cells_) {
            lxw_format* const style = format(cell.numberFormat, cell.bold);
            const lxw_row_t row = row_ - 1;
            const auto column = static_cast<lxw_col_t>(cell.column - 1);
            switch (cell.kind) {
            case Kind::Text:
                if (cell.text.empty() && !cell.bold)
                    continue;
                check(worksheet_write_string(sheet_, row, column, cell.text.c_str(), style), "Writing a cell");
                break;
            case Kind::Number:
                // The writer puts 16 significant digits into the file: a double
                // that needs 17 (0.1 + 0.2 = 0.30000000000000004) arrives as its
                // 16-digit neighbour, beyond the 15 the spreadsheet shows.
                check(worksheet_write_number(sheet_, row, column, cell.number, style), "Writing a number");
                break;
            case Kind::Date:
                check(worksheet_write_datetime(sheet_, row, column, &cell.date, style), "Writing a date");
                break;
            }
        }
        cells_.clear();
    }

    void shown(Cell& cell, std::size_t characters)
    {
        cell.shown = characters;
        width(cell.column, characters);
    }

    void width(int column, std::size_t chars)
    {
        std::size_t& widest = widths_[column];
        widest = std::max(widest, chars);
    }

    std::string path_;
    std::string scratchFolder_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    int row_ = 0;
    bool complete_ = false;
    std::vector<Cell> cells_;
    std::map<int, std::size_t> widths_;
    std::map<std::pair<std::string, bool>, lxw_format*> formats_;
};

class XlsxApplication final : public SpreadsheetApplication {
public:
    explicit XlsxApplication(Launcher launcher)
        : launcher_(std::move(launcher))
    {
    }

    void setVisible(bool visible) override { visible_ = visible; }
    void setUserControl(bool userControl) override { userControl_ = userControl; }

    Workbook& addWorkbook(const std::string&) override
    {
        // The workbook file is the user's alone: it holds billing data.
        const QString folder = QString::fromStdString(workbookFolder().string());
        QTemporaryFile file(folder + "/pellmor-export-XXXXXX.xlsx");
        file.setAutoRemove(false);
        if (!file.open())
            throw SpreadsheetError("No workbook file can be created in " + folder.toStdString() + ": "
                                   + file.errorString().toStdString());
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        path_ = file.fileName();
        file.close();
        workbook_ = std::make_unique<XlsxWorkbook>(path_.toStdString());
        return *workbook_;
    }

    void release() override
    {
        if (!workbook_)
            return;
        workbook_->finish();
        workbook_.reset();
        if (!visible_)
            return;
        QStringList arguments = launcher_.arguments;
        arguments << path_;
        if (!QProcess::startDetached(launcher_.program, arguments))
            throw SpreadsheetError("The spreadsheet application " + launcher_.program.toStdString()
                                   + " cannot be started.");
    }

    std::string workbookFile() const override { return path_.toStdString(); }

private:
    Launcher launcher_;
    bool visible_ = false;
    bool userControl_ = false;
    QString path_;
    std::unique_ptr<XlsxWorkbook> workbook_;
};

} // namespace

Launcher findSpreadsheetLauncher()
{
    const QString chosen = qEnvironmentVariable("PELLMOR_SPREADSHEET");
    if (!chosen.isEmpty()) {
        const QString program = chosen.contains('/') ? chosen : QStandardPaths::findExecutable(chosen);
        if (program.isEmpty() || !QFileInfo(program).isExecutable())
            throw SpreadsheetError("The spreadsheet application " + chosen.toStdString() + " (PELLMOR_SPREADSHEET) cannot be found.");
        return {program, {}};
    }
    for (const char* calc : {"libreoffice", "soffice"}) {
        const QString program = QStandardPaths::findExecutable(calc);
        if (!program.isEmpty())
            return {program, {"--calc", "-n"}}; // -n: a new, untitled document from the file
    }
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (!opener.isEmpty())
        return {opener, {}};
    throw SpreadsheetError("No spreadsheet application is installed.");
}

std::unique_ptr<SpreadsheetApplication> XlsxConnector::attachOrStart()
{
    return std::make_unique<XlsxApplication>(findSpreadsheetLauncher());
}

} // namespace pellmor::exporting
