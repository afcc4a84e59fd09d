/*
 * Decodes UTF-8 one code point at a time and folds its case, and callers advance a shared index
 * through their buffers.
 */
#include "engines/sqlite/jet/JetCaseFold.h"

#include <QChar>

namespace pellmor::data::jet::detail {

char32_t nextCodePoint(const unsigned char* text, int size, int& at)
{
    const unsigned char lead = text[at++];
    if (lead < 0x80)
        return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || at + extra > size)
        return lead;
    // The mask keeps the lead's payload bits: lead 0xC3 masks to 3, and then 0xA4 gives (3 << 6) |
    // 0x24 = 0xE4.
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

} // namespace pellmor::data::jet::detail
