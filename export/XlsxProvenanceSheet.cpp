/*
 * Writes the provenance sheet with libxlsxwriter. check turns each library status other than
 * LXW_NO_ERROR into a SpreadsheetError naming the step. Each value first passes
 * provenanceCellText, which turns line breaks into LF and shortens text past a cell's limit. It
 * counts UTF-8 characters, not bytes, by testing lead bytes with startsCharacter.
 */
#include "export/XlsxProvenanceSheet.h"

#include "export/Spreadsheet.h"

#include <xlsxwriter.h>


namespace pellmor::exporting {
namespace {

void check(lxw_error error, const char* step)
{
    if (error != LXW_NO_ERROR)
        throw SpreadsheetError(std::string(step) + ": " + lxw_strerror(error));
}

// A byte of the form 10xxxxxx continues a UTF-8 character; any other byte begins one.
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte offset where the character after the first `count` ones begins.
std::size_t offsetAfterCharacters(const std::string& utf8, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if (startsCharacter(utf8[i]) && seen++ == count)
            return i;
    // A text of no more than count characters is kept whole.
    return utf8.size();
}

std::size_t characters(const std::string& utf8)
{
    std::size_t count = 0;
    for (char byte : utf8)
        count += startsCharacter(byte) ? 1 : 0;
    return count;
}

} // namespace

std::string provenanceCellText(std::string_view text)
{
    std::string cell;
    cell.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR LF pair and a lone CR both become one LF: "a\r\nb" and "a\rb" give "a\nb".
        if (text[i] == '\r') {
            cell += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            cell += text[i];
        }
    }
    const std::size_t length = characters(cell);
    if (length <= kCellCharacters)
        return cell;
    // The note takes room too, so the text is cut to kCellCharacters minus the note's length. A
    // 40000-character text with an n-character note keeps 32767 - n characters, for exactly 32767.
    const std::string note = "\n[cut here: the text has " + std::to_string(length) + " characters, a cell holds "
                             + std::to_string(kCellCharacters) + "]";
    cell.resize(offsetAfterCharacters(cell, kCellCharacters - characters(note)));
    return cell + note;
}

void addProvenanceSheet(lxw_workbook* workbook, const WorkbookProvenance& provenance)
{
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Query");
    lxw_format* top = workbook_add_format(workbook);
    lxw_format* wrapped = workbook_add_format(workbook);
    if (!sheet || !top || !wrapped)
        throw SpreadsheetError("The sheet Query cannot be created.");
    // The query may run over many lines: its label stays beside its first line.
    format_set_align(top, LXW_ALIGN_VERTICAL_TOP);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(wrapped);
    // Column A is 18 characters wide for the labels and column B 100 for the values.
    check(worksheet_set_column(sheet, 0, 0, 18, nullptr), "Setting the width of the labels");
    check(worksheet_set_column(sheet, 1, 1, 100, nullptr), "Setting the width of the values");

    lxw_row_t row = 0;
    // label writes at the current row without moving on; text writes label and value and then
    // moves down one row.
    const auto label = [&](const char* text, lxw_format* format) {
        check(worksheet_write_string(sheet, row, 0, text, format), "Writing a label");
    };
    const auto text = [&](const char* name, const std::string& value, lxw_format* format = nullptr) {
        // Only a formatted value, the query, gets a top-aligned label beside its first line.
        label(name, format ? top : nullptr);
        check(worksheet_write_string(sheet, row++, 1, provenanceCellText(value).c_str(), format),
              "Writing the provenance");
    };
    text("Dialog", provenance.dialog);
    text("Data table", provenance.table);
    text("Reading type", provenance.typeCode);
    text("Reading type text", provenance.typeText);
    text("Query", provenance.query, wrapped);
    // Rows is written as a number; it does not pass through provenanceCellText.
    label("Rows", nullptr);
    check(worksheet_write_number(sheet, row++, 1, double(provenance.rows), nullptr), "Writing the row count");
    text("Time", provenance.time);
    text("User", provenance.user);
    text("Host", provenance.host);
}

} // namespace pellmor::exporting
