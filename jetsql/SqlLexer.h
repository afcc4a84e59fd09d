// Splits a Jet SQL text into tokens, one function per rule. Line breaks may be
// CR LF, CR or LF; comments (-- to the end of the line, /* … */) and blanks
// vanish. A literal without its closing quote, bracket or # is an error at its
// first character, never a shortened token.
#pragma once

#include "jetsql/SqlToken.h"

#include <string_view>
#include <vector>

namespace pellmor::jetsql {

// The tokens of text, ending with one TokenKind::End token placed just after
// the last character. Throws SqlSyntaxError.
std::vector<Token> tokenizeSql(std::string_view text);

} // namespace pellmor::jetsql
