#include "check/DataTables.h"

#include <algorithm>
#include <cctype>

namespace pellmor::check {
namespace {

// Letters compare without regard to case first, as a sorted list box orders
// them; names equal but for case then keep a fixed order.
bool listBoxLess(const std::string& a, const std::string& b)
{
    const auto folded = [](unsigned char c) { return std::tolower(c); };
    const bool less = std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [&](unsigned char x, unsigned char y) { return folded(x) < folded(y); });
    const bool greater = std::lexicographical_compare(
        b.begin(), b.end(), a.begin(), a.end(),
        [&](unsigned char x, unsigned char y) { return folded(x) < folded(y); });
    if (less || greater)
        return less;
    return a < b;
}

} // namespace

std::vector<std::string> checkableTables(const std::vector<std::string>& allNames)
{
    std::vector<std::string> kept;
    for (const std::string& name : allNames)
        if (!name.empty() && name.front() == 'e')
            kept.push_back(name);
    std::stable_sort(kept.begin(), kept.end(), listBoxLess);
    return kept;
}

} // namespace pellmor::check
