/*
 * Turns a snapshot, or any lines of cells, into aligned terminal text. printResult gathers the
 * column names and each kept row's cell text. printAlignedTable makes each cell one line with
 * oneLineText, measures every column in UTF-8 characters, and writes the heading, a rule and the
 * rows with writeLine. countLine ends a result with the count of all rows.
 */
#include "ResultTable.h"

#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::konf {
namespace {

constexpr std::string_view kBetween = " | ";

// Values are shown in the text form the dialogs' grids show (dates as
// dd.mm.yyyy).
std::string cellText(const data::Snapshot& result, int row, int column)
{
    // A NULL is shown as kNullText, so it cannot be mistaken for an empty text.
    if (result.type(row, column) == data::ValueType::Null)
        return kNullText;
    return result.text(row, column);
}

// Width on the terminal, one place per UTF-8 character.
std::size_t widthOf(std::string_view text)
{
    std::size_t width = 0;
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" has width 1;
    // a character that fills two terminal places still counts as one.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    return width;
}

// The last column is not padded, and an empty last cell leaves no blank
// after its "|", so no line ends in blanks.
std::string tableLine(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths)
{
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0)
            line += kBetween;
        line += cells[c];
        if (c + 1 < cells.size())
            line.append(widths[c] - widthOf(cells[c]), ' ');
    }
    // Drops the blank of " | " before an empty last cell: cells {"ab", ""} with widths {3, 0} give
    // "ab  | ", then "ab  |".
    if (cells.size() > 1 && cells.back().empty())
        line.pop_back();
    return line;
}

std::string ruleLine(const std::vector<std::size_t>& widths)
{
    std::string line;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        // "-+-" is as wide as " | ", so with widths {3, 2} the rule "----+---" lines up under "abc
        // | de".
        if (c > 0)
            line += "-+-";
        line.append(widths[c], '-');
    }
    return line;
}

std::string countLine(const data::Snapshot& result)
{
    const int all = result.totalRows();
    std::string line = std::to_string(all) + (all == 1 ? " row" : " rows");
    // With 250 rows in all and 100 kept this gives "250 rows (the first 100 shown)"; a count of 0
    // takes "rows".
    if (result.rowCount() < all)
        line += " (the first " + std::to_string(result.rowCount()) + " shown)";
    return line;
}

} // namespace

void printResult(std::FILE* stream, const data::Snapshot& result)
{
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string>& names = lines.emplace_back();
    for (const data::Snapshot::Column& column : result.columns())
        names.push_back(column.name);
    for (int row = 0; row < result.rowCount(); ++row) {
        std::vector<std::string>& cells = lines.emplace_back();
        for (int column = 0; column < result.columnCount(); ++column)
            cells.push_back(cellText(result, row, column));
    }
    printAlignedTable(stream, lines);
    writeLine(stream, countLine(result));
}

void printAlignedTable(std::FILE* stream, const std::vector<std::vector<std::string>>& lines)
{
    // With no lines, not even the rule is written.
    if (lines.empty())
        return;
    std::vector<std::vector<std::string>> escaped;
    // Widths are sized by the heading, so no later line may have more cells than the heading.
    std::vector<std::size_t> widths(lines.front().size(), 0);
    for (const std::vector<std::string>& cells : lines) {
        std::vector<std::string>& out = escaped.emplace_back();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // Widths are measured on the escaped text, because that is what gets written.
            out.push_back(oneLineText(cells[c]));
            widths[c] = std::max(widths[c], widthOf(out.back()));
        }
    }
    writeLine(stream, tableLine(escaped.front(), widths));
    writeLine(stream, ruleLine(widths));
    for (std::size_t i = 1; i < escaped.size(); ++i)
        writeLine(stream, tableLine(escaped[i], widths));
}

} // namespace pellmor::konf
