#include "export/SpreadsheetFormula.h"

#include <array>

namespace pellmor::exporting {
namespace {

constexpr std::string_view kSeparators = ",;\t\r\n\"";
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

// What each byte may be, looked up once a byte: a download runs the guard
// over millions of values.
constexpr unsigned char kSeparator = 1;
constexpr unsigned char kFormulaStart = 2;
constexpr unsigned char kQuoted = 4; // what a CSV line must quote
constexpr std::array<unsigned char, 256> kByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (const char c : kSeparators)
        kinds[static_cast<unsigned char>(c)] |= kSeparator;
    for (const char c : kFormulaStarts)
        kinds[static_cast<unsigned char>(c)] |= kFormulaStart;
    for (const char c : std::string_view(";\"\r\n"))
        kinds[static_cast<unsigned char>(c)] |= kQuoted;
    return kinds;
}();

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
    bool partStarts = true;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const unsigned char kind = kByteKinds[static_cast<unsigned char>(value[at])];
        if (partStarts && (kind & kFormulaStart)) {
            const std::size_t end = value.find_first_of(kSeparators, at + 1);
            if (!plainValue(value.substr(at, end == std::string_view::npos ? end : end - at)))
                return true;
        }
        partStarts = kind & kSeparator;
    }
    return false;
}

CsvValueLook lookAtCsvValue(std::string_view value)
{
    unsigned char seen = 0;
    bool partMayBeFormula = false;
    bool partStarts = true;
    for (const char c : value) {
        const unsigned char kind = kByteKinds[static_cast<unsigned char>(c)];
        seen |= kind;
        partMayBeFormula |= partStarts && (kind & kFormulaStart);
        partStarts = kind & kSeparator;
    }
    // Only a part that begins as a formula may be one: the rare value is
    // looked at again, part by part.
    return {(seen & kQuoted) != 0, partMayBeFormula && readAsFormula(value)};
}

std::string withoutFormula(std::string_view value)
{
    if (!readAsFormula(value))
        return std::string(value);
    return "'" + std::string(value);
}

} // namespace pellmor::exporting
