#include "QueryTextLines.h"

namespace pellmor::konf {
namespace {

// A UTF-8 continuation byte belongs to the character before it.
bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::vector<std::string_view> readerLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string caretLine(std::string_view lineText, int column)
{
    std::string out;
    int passed = 0; // characters before the caret so far
    for (std::size_t i = 0; i < lineText.size() && passed < column - 1; ++i) {
        if (continuesCharacter(lineText[i]))
            continue;
        out += lineText[i] == '\t' ? '\t' : ' ';
        ++passed;
    }
    // The reader may point just past the end of the line (a missing word).
    for (; passed < column - 1; ++passed)
        out += ' ';
    return out + '^';
}

} // namespace pellmor::konf
