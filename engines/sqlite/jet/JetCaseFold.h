// Case folding of UTF-8 text one code point at a time, shared by the
// collation and LIKE: Jet ignores case in every alphabet, SQLite only in A-Z.
#pragma once

namespace pellmor::data::jet::detail {

// Reads one code point of UTF-8 at text[at] and moves at past it; a byte that
// starts no valid sequence stands for itself, so any text can be compared.
char32_t nextCodePoint(const unsigned char* text, int size, int& at);

// The code point's simple case folding ('Ä' → 'ä'); ASCII without a lookup.
char32_t folded(char32_t code);

} // namespace pellmor::data::jet::detail
