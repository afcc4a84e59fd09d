#include "export/SpreadsheetFormula.h"

namespace pellmor::exporting {
namespace {

constexpr std::string_view kSeparators = ",;\t\r\n\"";
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

bool digit(char c) { return c >= '0' && c <= '9'; }

// A number, a time or an offset ("-3", "+01:00", "1.5"): a spreadsheet reads
// it as the value it is, never as a formula.
bool plainValue(std::string_view part)
{
    std::size_t at = part.front() == '+' || part.front() == '-' ? 1 : 0;
    if (at >= part.size() || !digit(part[at]))
        return false;
    for (; at < part.size(); ++at)
        if (!digit(part[at]) && part[at] != '.' && part[at] != ':')
            return false;
    return true;
}

} // namespace

bool readAsFormula(std::string_view value)
{
    // One look per byte: a download runs this over millions of values.
    bool partStarts = true;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        if (partStarts && kFormulaStarts.find(c) != std::string_view::npos) {
            const std::size_t end = value.find_first_of(kSeparators, at + 1);
            if (!plainValue(value.substr(at, end == std::string_view::npos ? end : end - at)))
                return true;
        }
        partStarts = kSeparators.find(c) != std::string_view::npos;
    }
    return false;
}

std::string withoutFormula(std::string_view value)
{
    if (!readAsFormula(value))
        return std::string(value);
    return "'" + std::string(value);
}

} // namespace pellmor::exporting
