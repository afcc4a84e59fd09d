// Reading a profile file: the lines as the grammar splits them, the values
// cleaned as the platform hands them out.
#include "config/ProfileFile.h"

#include "config/ProfileGrammar.h"
#include "config/TextDecoding.h"
#include "config/Utf8.h"

#include <fstream>
#include <iterator>
#include <cerrno>
#include <system_error>
#include <variant>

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
    // The value is trimmed before its quotes go, so `  "a b"  ` gives a b, while blanks inside the
    // quotes stay. The cut counts characters, not bytes, up to kMaxValueLength.
    const std::string_view unquoted = stripEnclosingQuotes(profile::trimBlanks(rawValue));
    return std::string(utf8::firstCharacters(unquoted, ProfileFile::kMaxValueLength));
}

// The bytes, or why there are none.
std::variant<std::string, std::string> readWholeFile(const std::filesystem::path& file)
{
    using Result = std::variant<std::string, std::string>;
    std::error_code error;
    // The error_code form reports a failed status call as a message instead of throwing, and load
    // keeps that message as unreadReason.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error)
        return Result(std::in_place_index<1>, error.message());
    // A directory or other non-regular path is refused before any open is tried.
    if (!std::filesystem::is_regular_file(status))
        return Result(std::in_place_index<1>, "not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Result(std::in_place_index<1>, std::generic_category().message(errno));
    // Binary mode keeps every CR byte, so splitLines sees the file's own line ends.
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reaching the end also sets failbit, so only bad() means the read itself failed.
    if (in.bad())
        return Result(std::in_place_index<1>, std::string("read error"));
    return Result(std::in_place_index<0>, std::move(bytes));
}

} // namespace

ProfileFile ProfileFile::load(const std::filesystem::path& file)
{
    auto read = readWholeFile(file);
    if (read.index() == 0)
        return parse(std::get<0>(read));
    // Its sections_ stay empty, so every value call answers with its default.
    ProfileFile unread;
    unread.unreadReason_ = std::move(std::get<1>(read));
    return unread;
}

ProfileFile ProfileFile::parse(std::string_view bytes)
{
    ProfileFile profile;
    // The whole file is decoded first, so the grammar and foldName see UTF-8 text only.
    const std::string text = decodeConfigText(bytes);
    profile::SectionWalk walk;
    for (const std::string_view rawLine : profile::splitLines(text)) {
        const profile::Line line = profile::parseLine(rawLine);
        const std::string* section = walk.place(line);
        if (!section)
            continue;
        // A header alone creates an empty entry; lookups in it still get the default for every
        // key.
        Entries& entries = profile.sections_[*section];
        if (line.kind != profile::Line::Kind::Pair)
            continue;
        const std::string key = profile::foldName(line.name);
        // A later duplicate key is ignored: A=1 then a=2 leaves "1" under "a".
        if (!entries.contains(key))
            entries.emplace(key, cleanValue(line.rawValue));
    }
    return profile;
}

std::string ProfileFile::value(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const
{
    // Both names are folded as parse folded them, so [PRÜFUNG] answers "prüfung".
    const auto foundSection = sections_.find(profile::foldName(section));
    if (foundSection == sections_.end())
        return std::string(defaultValue);
    const auto foundKey = foundSection->second.find(profile::foldName(key));
    if (foundKey == foundSection->second.end())
        return std::string(defaultValue);
    return foundKey->second;
}

} // namespace pellmor::config
