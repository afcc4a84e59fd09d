#include "ResultTable.h"

#include "Output.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::konf {
namespace {

constexpr std::string_view kBetween = " | ";

// Values are shown in the text form the dialogs' grids show (dates as
// dd.mm.yyyy); a line break or tab inside one would break the table, so it
// is written as an escape.
std::string cellText(const data::Snapshot& result, int row, int column)
{
    if (result.type(row, column) == data::ValueType::Null)
        return kNullText;
    std::string out;
    for (char c : result.text(row, column)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// Width on the terminal, one place per UTF-8 character.
std::size_t widthOf(std::string_view text)
{
    std::size_t width = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    return width;
}

// The last column is not padded, so no line ends in blanks.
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
    return line;
}

std::string ruleLine(const std::vector<std::size_t>& widths)
{
    std::string line;
    for (std::size_t c = 0; c < widths.size(); ++c) {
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
    std::vector<std::size_t> widths(static_cast<std::size_t>(result.columnCount()), 0);
    for (const std::vector<std::string>& cells : lines)
        for (std::size_t c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], widthOf(cells[c]));

    writeLine(stream, tableLine(lines.front(), widths));
    writeLine(stream, ruleLine(widths));
    for (std::size_t i = 1; i < lines.size(); ++i)
        writeLine(stream, tableLine(lines[i], widths));
    writeLine(stream, countLine(result));
}

} // namespace pellmor::konf
