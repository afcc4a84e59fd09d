/*
 * Converts between column numbers and spreadsheet letters, and splits a cell address like "AA17"
 * into its column and row numbers.
 */
#include "export/ColumnNames.h"

#include <algorithm>

namespace pellmor::exporting {

std::vector<std::string> BuildColumnNames(int count)
{
    count = std::clamp(count, 0, kLastColumn);
    std::vector<std::string> names;
    names.reserve(count);
    for (int n = 1; n <= count; ++n) {
        std::string name;
        // Base 26 without a zero digit: for 28, (27 % 26) gives 'B', then rest 1 gives 'A', so the
        // name is "AB".
        for (int rest = n; rest > 0; rest = (rest - 1) / 26)
            name.insert(name.begin(), static_cast<char>('A' + (rest - 1) % 26));
        names.push_back(std::move(name));
    }
    return names;
}

bool parseCellAddress(const std::string& address, int& column, int& row)
{
    std::size_t i = 0;
    column = 0;
    while (i < address.size() && address[i] >= 'A' && address[i] <= 'Z' && column <= kLastColumn)
        column = column * 26 + (address[i++] - 'A' + 1);
    // No letters, a column past XFD, no digits after the letters, or a leading zero in the row all
    // refuse the address.
    if (i == 0 || column > kLastColumn || i == address.size() || address[i] == '0')
        return false;
    row = 0;
    for (; i < address.size(); ++i) {
        if (address[i] < '0' || address[i] > '9' || row > 10'000'000)
            return false;
        row = row * 10 + (address[i] - '0');
    }
    return row >= 1;
}

} // namespace pellmor::exporting
