// Jet compares text without regard to case in every alphabet, where SQLite's
// NOCASE folds only A-Z: 'Zähler' = 'ZÄHLER' must hold for German data.
// The collation compares the folded code points.
#include "data/dialect/JetArgs.h"
#include "data/dialect/JetCaseFold.h"
#include "data/dialect/JetFunctions.h"

#include <sqlite3.h>

#include <string>

namespace pellmor::data::dialect {
namespace {

using detail::folded;
using detail::nextCodePoint;

int compareIgnoringCase(void*, int leftSize, const void* leftData, int rightSize, const void* rightData)
{
    const auto* left = static_cast<const unsigned char*>(leftData);
    const auto* right = static_cast<const unsigned char*>(rightData);
    int l = 0;
    int r = 0;
    while (l < leftSize && r < rightSize) {
        const char32_t a = folded(nextCodePoint(left, leftSize, l));
        const char32_t b = folded(nextCodePoint(right, rightSize, r));
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (l < leftSize)
        return 1;
    return r < rightSize ? -1 : 0;
}

} // namespace

namespace detail {
void registerCollation(sqlite3* db)
{
    sqlite3_create_collation_v2(db, std::string(jetTextCollation).c_str(), SQLITE_UTF8, nullptr,
                                compareIgnoringCase, nullptr);
}
} // namespace detail

} // namespace pellmor::data::dialect
