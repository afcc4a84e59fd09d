// Jet compares text without regard to case in every alphabet, where SQLite's
// NOCASE folds only A-Z: 'Zähler' = 'ZÄHLER' must hold for German data.
// The collation compares the folded code points.
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetCaseFold.h"
#include "engines/sqlite/jet/JetFunctions.h"

#include <sqlite3.h>

#include <string>

namespace pellmor::data::jet {
namespace {

using detail::folded;
using detail::nextCodePoint;

char32_t foldedAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

int compareIgnoringCase(void*, int leftSize, const void* leftData, int rightSize, const void* rightData)
{
    const auto* left = static_cast<const unsigned char*>(leftData);
    const auto* right = static_cast<const unsigned char*>(rightData);
    int l = 0;
    int r = 0;
    while (l < leftSize && r < rightSize) {
        // Sorting installation numbers and codes compares ASCII almost only:
        // it stays in this loop, without decoding or a table lookup.
        const unsigned char a = left[l];
        const unsigned char b = right[r];
        if ((a | b) < 0x80) {
            if (a != b) {
                const char32_t fa = foldedAscii(a);
                const char32_t fb = foldedAscii(b);
                if (fa != fb)
                    return fa < fb ? -1 : 1;
            }
            ++l;
            ++r;
            continue;
        }
        const char32_t fa = folded(nextCodePoint(left, leftSize, l));
        const char32_t fb = folded(nextCodePoint(right, rightSize, r));
        if (fa != fb)
            return fa < fb ? -1 : 1;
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

} // namespace pellmor::data::jet
