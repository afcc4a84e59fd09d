#include "export/XlsxSpreadsheet.h"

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
        cell.text = text;
        width(cell.column, characters(text));
    }

    void setCellBold(const std::string& address) override
    {
        Cell& cell = cellAt(address);
        cell.bold = true;
        width(cell.column, characters(cell.text) * 11 / 10 + 1);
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
        exporting::addProvenanceSheet(workbook_, provenance);
    }

    // Writes the last row and closes the workbook file.
    void finish()
    {
        flushRow();
        lxw_workbook* workbook = workbook_;
        workbook_ = nullptr;
        check(workbook_close(workbook), "Writing the workbook");
    }

private:
    struct Cell {
        int column;
        std::string text;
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
        cells_.push_back({column, {}, false});
        return cells_.back();
    }

    void flushRow()
    {
        for (const Cell& cell : cells_) {
            if (cell.text.empty() && !cell.bold)
                continue;
            check(worksheet_write_string(sheet_, row_ - 1, cell.column - 1, cell.text.c_str(),
                                         cell.bold ? bold_ : nullptr),
                  "Writing a cell");
        }
        cells_.clear();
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
