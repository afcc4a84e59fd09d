// The profile-file grammar, one function per rule. A line is a section header,
// a comment, a key=value pair or nothing; which one is decided after the
// line's leading blanks are skipped.
#include "config/ProfileFile.h"

#include "config/TextDecoding.h"
#include "config/Utf8.h"

#include <QString>

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

namespace pellmor::config {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Lines end in LF or CR LF; the CR of a CR LF belongs to the line end, not to
// the value before it.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool isComment(std::string_view line) { return !line.empty() && line.front() == ';'; }

// "[name]" opens a section; text after the closing bracket is ignored. A line
// that starts with "[" but never closes it is no header.
std::optional<std::string_view> sectionHeader(std::string_view line)
{
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimBlanks(line.substr(1, close - 1));
}

struct Pair {
    std::string_view key;
    std::string_view rawValue;
};

// The key runs to the first "=", so a value may itself hold "=" signs.
// A line without "=" names no value and is skipped.
std::optional<Pair> keyValuePair(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Pair{trimBlanks(line.substr(0, equals)), line.substr(equals + 1)};
}

// One pair of matching quotes around the whole value goes: "a b" and 'a b'
// give a b, while "a b' and a lone " stay as written.
std::string_view stripEnclosingQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string cleanValue(std::string_view rawValue)
{
    const std::string_view unquoted = stripEnclosingQuotes(trimBlanks(rawValue));
    return std::string(utf8::firstCharacters(unquoted, ProfileFile::kMaxValueLength));
}

// Names compare as the platform's case-blind comparison does, for every
// letter and not only for ASCII: [PRÜFUNG] is found as "prüfung".
std::string foldName(std::string_view name)
{
    const std::string_view trimmed = trimBlanks(name);
    return QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()))
        .toCaseFolded()
        .toStdString();
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

ProfileFile ProfileFile::load(const std::filesystem::path& file)
{
    const std::optional<std::string> bytes = readWholeFile(file);
    return bytes ? parse(*bytes) : ProfileFile{};
}

ProfileFile ProfileFile::parse(std::string_view bytes)
{
    ProfileFile profile;
    const std::string text = decodeConfigText(bytes);
    // Keys before the first header belong to no section and are dropped, as
    // are the keys of a repeated section: lookups only ever see the first.
    Entries* current = nullptr;
    for (const std::string_view rawLine : splitLines(text)) {
        const std::string_view line = trimBlanks(rawLine);
        if (line.empty() || isComment(line))
            continue;
        if (const auto name = sectionHeader(line)) {
            const auto [it, isNew] = profile.sections_.try_emplace(foldName(*name));
            current = isNew ? &it->second : nullptr;
            continue;
        }
        const std::optional<Pair> pair = keyValuePair(line);
        if (!current || !pair || pair->key.empty())
            continue;
        const std::string key = foldName(pair->key);
        if (!current->contains(key))
            current->emplace(key, cleanValue(pair->rawValue));
    }
    return profile;
}

std::string ProfileFile::value(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const
{
    const auto foundSection = sections_.find(foldName(section));
    if (foundSection == sections_.end())
        return std::string(defaultValue);
    const auto foundKey = foundSection->second.find(foldName(key));
    if (foundKey == foundSection->second.end())
        return std::string(defaultValue);
    return foundKey->second;
}

} // namespace pellmor::config
