// Reading a profile file: the lines as the grammar splits them, the values
// cleaned as the platform hands them out.
#include "config/ProfileFile.h"

#include "config/ProfileGrammar.h"
#include "config/TextDecoding.h"
#include "config/Utf8.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace pellmor::config {
namespace {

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
    const std::string_view unquoted = stripEnclosingQuotes(profile::trimBlanks(rawValue));
    return std::string(utf8::firstCharacters(unquoted, ProfileFile::kMaxValueLength));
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
    profile::SectionWalk walk;
    for (const std::string_view rawLine : profile::splitLines(text)) {
        const profile::Line line = profile::parseLine(rawLine);
        const std::string* section = walk.place(line);
        if (!section)
            continue;
        Entries& entries = profile.sections_[*section];
        if (line.kind != profile::Line::Kind::Pair)
            continue;
        const std::string key = profile::foldName(line.name);
        if (!entries.contains(key))
            entries.emplace(key, cleanValue(line.rawValue));
    }
    return profile;
}

std::string ProfileFile::value(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const
{
    const auto foundSection = sections_.find(profile::foldName(section));
    if (foundSection == sections_.end())
        return std::string(defaultValue);
    const auto foundKey = foundSection->second.find(profile::foldName(key));
    if (foundKey == foundSection->second.end())
        return std::string(defaultValue);
    return foundKey->second;
}

} // namespace pellmor::config
