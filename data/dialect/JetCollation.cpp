// Jet compares text without regard to case in every alphabet, where SQLite's
// NOCASE folds only A-Z: 'Zähler' = 'ZÄHLER' must hold for German data.
// The collation folds each code point (Unicode simple case folding, as Qt
// knows it) and compares the folded code points; ASCII runs take a fast path.
#include "data/dialect/JetArgs.h"
#include "data/dialect/JetFunctions.h"

#include <QChar>

#include <sqlite3.h>

#include <string>

namespace pellmor::data::dialect {
namespace {

// Reads one code point of UTF-8 at text[at] and moves at past it; a byte that
// starts no valid sequence stands for itself, so any text compares.
char32_t nextCodePoint(const unsigned char* text, int size, int& at)
{
    const unsigned char lead = text[at++];
    if (lead < 0x80)
        return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || at + extra > size)
        return lead;
    char32_t code = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        const unsigned char next = text[at + i];
        if ((next & 0xC0) != 0x80)
            return lead;
        code = (code << 6) | (next & 0x3F);
    }
    at += extra;
    return code;
}

char32_t folded(char32_t code)
{
    if (code < 0x80)
        return code >= 'A' && code <= 'Z' ? code + 32 : code;
    return QChar::toCaseFolded(code);
}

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
