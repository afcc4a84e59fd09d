// Reading the header record: names trimmed, checked, the trailing separator noted.
#include "tools/import/CsvHeader.h"

#include "tools/import/CsvText.h"

#include <unordered_map>

namespace pellmor::importing {
namespace {

std::string_view trimmed(std::string_view name)
{
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    return name;
}

// SQLite folds the case of ASCII letters alone when it compares names; other
// bytes compare as they are, which gives the same answer in either encoding.
std::string folded(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

bool sameCsvName(std::string_view headerName, std::string_view given)
{
    const std::string wanted = folded(given);
    // Which encoding the file has is only known after the whole of it is read.
    return folded(headerName) == wanted || folded(csvNameText(headerName, CsvEncoding::Windows1252)) == wanted;
}

CsvHeader readCsvHeader(const CsvParser& record, std::optional<CsvEncoding> encoding)
{
    CsvHeader header;
    std::size_t count = record.fieldCount();
    if (count > 1 && record.field(count - 1).empty() && !record.quoted(count - 1)) {
        header.trailingSeparator = true;
        --count;
    }
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view name = trimmed(record.field(k));
        if (name.empty())
            throw CsvHeaderError("column " + std::to_string(k + 1) + " of the header has no name");
        const auto [first, added] = seen.emplace(folded(name), k);
        if (!added)
            throw CsvHeaderError("columns " + std::to_string(first->second + 1) + " and " + std::to_string(k + 1)
                                 + " of the header are both named \"" + csvNameText(name, encoding)
                                 + "\" (names are compared without regard to case)");
        header.names.emplace_back(name);
    }
    return header;
}

} // namespace pellmor::importing
