// The profile-file grammar, one function per rule.
#include "config/ProfileGrammar.h"

#include <QString>

namespace pellmor::config::profile {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

bool isComment(std::string_view line) { return !line.empty() && line.front() == ';'; }

// "[name]" opens a section; text after the closing bracket is ignored. Without
// a closing bracket the rest of the line is the name: "[Database " opens
// "Database".
std::optional<std::string_view> sectionHeader(std::string_view line)
{
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    return trimBlanks(line.substr(0, line.find(']')));
}

} // namespace

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = 0;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        lines.push_back(text.substr(0, end));
        while (end < text.size() && isLineEnd(text[end]))
            ++end;
        text.remove_prefix(end);
    }
    return lines;
}

// The key runs to the first "=", so a value may itself hold "=" signs. A line
// without "=", or with nothing before it, names no key and is skipped.
Line parseLine(std::string_view rawLine)
{
    const std::string_view line = trimBlanks(rawLine);
    if (line.empty() || isComment(line))
        return {};
    if (const auto name = sectionHeader(line))
        return {Line::Kind::Section, *name, {}};
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    const std::string_view key = trimBlanks(line.substr(0, equals));
    if (key.empty())
        return {};
    // The raw value runs to the end of the untrimmed line, so that a writer
    // sees the blanks that stand after it.
    const std::size_t valueStart = static_cast<std::size_t>(line.data() - rawLine.data()) + equals + 1;
    return {Line::Kind::Pair, key, rawLine.substr(valueStart)};
}

std::string foldName(std::string_view name)
{
    const std::string_view trimmed = trimBlanks(name);
    return QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()))
        .toCaseFolded()
        .toStdString();
}

const std::string* SectionWalk::place(const Line& line)
{
    switch (line.kind) {
    case Line::Kind::Section: {
        std::string name = foldName(line.name);
        if (opened_.insert(name).second)
            current_ = std::move(name);
        else
            current_.reset();
        return current_ ? &*current_ : nullptr;
    }
    case Line::Kind::Pair:
        return current_ ? &*current_ : nullptr;
    case Line::Kind::Nothing:
        break;
    }
    return nullptr;
}

} // namespace pellmor::config::profile
