// The rules a stored password must meet, each with the reason given when it
// does not; a read-back through the program's reader has the last word.
#include "config/StoredPassword.h"

#include "config/ProfileEdit.h"
#include "config/ProfileFile.h"
#include "config/Scramble.h"
#include "config/Settings.h"
#include "config/TextDecoding.h"
#include "config/Utf8.h"

#include <cstdio>
#include <stdexcept>

namespace pellmor::config {
namespace {

std::string codeName(char32_t code)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The first character of a text that has no Windows-1252 byte; its password
// could never come back from the single-byte unscrambling.
std::optional<std::string> firstCharacterOutsideCodePage(std::string_view text)
{
    while (!text.empty()) {
        const auto character = utf8::decodeFirst(text);
        const std::size_t length = character ? character->length : 1;
        const std::string_view piece = text.substr(0, length);
        if (!encodeWindows1252(piece))
            return std::string(piece);
        text.remove_prefix(length);
    }
    return std::nullopt;
}

// CR and LF end the line, so the value would stop there; a zero byte is no
// text at all and ends a value in the platform's reader.
std::optional<std::string> breaksTheLine(std::string_view stored)
{
    std::size_t position = 1;
    for (std::string_view rest = stored; !rest.empty(); ++position) {
        const auto character = utf8::decodeFirst(rest);
        const char32_t code = character ? character->code : 0xFFFD;
        if (code == U'\r' || code == U'\n')
            return "its stored form holds the control character " + codeName(code) + " at position "
                + std::to_string(position) + ", which would end the line in konf.ini";
        if (code == 0)
            return "its stored form holds the control character U+0000 at position " + std::to_string(position)
                + ", which cannot be written into konf.ini as text";
        rest.remove_prefix(character ? character->length : 1);
    }
    return std::nullopt;
}

std::optional<std::string> whyNotOnALine(std::string_view stored)
{
    if (const auto why = breaksTheLine(stored))
        return why;
    if (isBlankOrTab(stored.front()) || isBlankOrTab(stored.back()))
        return std::string("its stored form begins or ends with a blank or tab, which the reader of konf.ini trims");
    if (stored.size() >= 2 && (stored.front() == '"' || stored.front() == '\'') && stored.back() == stored.front())
        return std::string("its stored form is enclosed in quotes, which the reader of konf.ini removes");
    if (utf8::characterCount(stored) > ProfileFile::kMaxValueLength)
        return "its stored form is longer than " + std::to_string(ProfileFile::kMaxValueLength)
            + " characters, where the reader of konf.ini cuts it";
    return std::nullopt;
}

// The password the program would take from these konf.ini bytes.
std::string passwordReadFrom(std::string_view fileBytes) { return readPassword(ProfileFile::parse(fileBytes)); }

} // namespace

const std::string& StoreResult::value() const
{
    if (reason_)
        throw std::logic_error("no value: " + *reason_);
    return text_;
}

const std::string& StoreResult::reason() const
{
    if (!reason_)
        throw std::logic_error("no reason: the value is there");
    return *reason_;
}

StoreResult storedPassword(std::string_view password)
{
    if (const auto character = firstCharacterOutsideCodePage(password))
        return StoreResult::refused("the character \"" + *character + "\" has no Windows-1252 byte");
    std::string stored = UnscrambleText(password);
    if (stored.empty())
        return StoreResult::done(stored);
    if (const auto why = whyNotOnALine(stored))
        return StoreResult::refused(*why);
    // "Fehler" is the one value the program takes for a missing key.
    if (passwordReadFrom("[UIPWD]\nUIPWD=" + stored + "\n") != password)
        return StoreResult::refused("its stored form \"" + stored
                                    + "\" would be read from konf.ini as another password");
    return StoreResult::done(std::move(stored));
}

StoreResult fileWithPassword(std::string_view fileBytes, std::string_view password)
{
    const StoreResult stored = storedPassword(password);
    if (!stored.ok())
        return stored;
    const std::optional<std::string> bytes = withValue(fileBytes, "UIPWD", "UIPWD", stored.value());
    if (!bytes)
        return StoreResult::refused("the file is Windows-1252 only through its old password and holds UTF-8 text "
                                    "elsewhere, which would read differently after the change");
    if (passwordReadFrom(*bytes) != password)
        return StoreResult::refused("its stored form would not read back from this file unchanged");
    return StoreResult::done(*bytes);
}

} // namespace pellmor::config
