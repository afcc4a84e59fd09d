// A query text line by line as the Jet SQL reader counts it, so that the
// line and column of a reader's error point at the character it means.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellmor::konf {

// The lines of the text, broken where the reader breaks them: at LF, at
// CR LF and at a CR alone. A text that ends with a break ends with an empty line.
std::vector<std::string_view> readerLines(std::string_view text);

// The line to print under lineText that puts "^" under the character at
// column (from 1, in characters as the reader counts them, not bytes). Tabs
// before it are repeated, so the caret stands right whatever the tab width.
std::string caretLine(std::string_view lineText, int column);

} // namespace pellmor::konf
