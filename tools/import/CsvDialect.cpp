// Separator detection runs the real parser over the head of the file once per
// candidate, so a separator inside quotes ("Müller, Hans") never counts.
#include "tools/import/CsvDialect.h"

#include "tools/import/CsvParser.h"

#include <array>
#include <cctype>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace pellmor::importing {
namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Enough lines to see the shape of the file, few enough to stay instant.
constexpr std::size_t kSampleRecords = 100;

struct Split {
    std::size_t headerFields = 0;
    std::size_t agreeing = 0; // lines after the header with as many fields
    bool allAgree = true;
};

Split splitWith(char separator, std::string_view head, bool wholeFile)
{
    std::vector<std::size_t> counts;
    bool reachedEnd = false;
    bool broken = false;
    CsvParser parser(separator, [block = head]() mutable { return std::exchange(block, std::string_view()); });
    try {
        while (counts.size() < kSampleRecords + 1) {
            if (!parser.next()) {
                reachedEnd = true;
                break;
            }
            counts.push_back(parser.fieldCount());
        }
    } catch (const CsvSyntaxError& error) {
        // A quoted field open at the end of a cut-off head is only cut off;
        // anything else says that this separator misreads the quoting.
        reachedEnd = true;
        broken = wholeFile || error.kind() != CsvSyntaxError::Kind::UnclosedQuote;
    }
    if (reachedEnd && !wholeFile && counts.size() > 1)
        counts.pop_back(); // the head may end inside its last line
    Split split;
    if (counts.empty())
        return split;
    split.headerFields = counts.front();
    split.allAgree = !broken;
    for (std::size_t k = 1; k < counts.size(); ++k) {
        if (counts[k] == split.headerFields)
            ++split.agreeing;
        else
            split.allAgree = false;
    }
    return split;
}

} // namespace

std::optional<char> parseCsvSeparator(std::string_view text)
{
    const std::string name = lowered(text);
    if (name == ";" || name == "," || name == "\t")
        return name.front();
    if (name == "tab")
        return '\t';
    return std::nullopt;
}

std::optional<CsvEncoding> parseCsvEncoding(std::string_view text)
{
    const std::string name = lowered(text);
    if (name == "utf-8" || name == "utf8")
        return CsvEncoding::Utf8;
    if (name == "windows-1252" || name == "cp1252")
        return CsvEncoding::Windows1252;
    return std::nullopt;
}

std::size_t csvByteOrderMark(std::string_view head)
{
    return head.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

char detectCsvSeparator(std::string_view head, bool wholeFile)
{
    constexpr std::array<char, 3> candidates{';', ',', '\t'}; // ties go to the first: the program's own ';'
    char best = candidates.front();
    std::tuple<bool, std::size_t, std::size_t, bool> bestScore{};
    for (const char separator : candidates) {
        const Split split = splitWith(separator, head, wholeFile);
        const bool splits = split.headerFields > 1;
        const std::tuple<bool, std::size_t, std::size_t, bool> score{
            splits && split.allAgree, splits ? split.agreeing : 0, split.headerFields, split.allAgree};
        if (separator == candidates.front() || score > bestScore) {
            best = separator;
            bestScore = score;
        }
    }
    return best;
}

} // namespace pellmor::importing
