// Choosing the stored form of a password that reads back unchanged; a read-back
// through the program's reader has the last word.
#include "config/StoredPassword.h"

#include "config/ProfileEdit.h"
#include "config/ProfileFile.h"
#include "config/Scramble.h"
#include "config/Settings.h"
#include "config/TextDecoding.h"
#include "config/Utf8.h"

#include <stdexcept>
#include <vector>

namespace pellmor::config {
namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// CR and LF end the line, so the value would stop there; a zero byte is no
// text at all and ends a value in the platform's reader.
bool breaksTheLine(std::string_view stored)
{
    return stored.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The reader trims blanks and tabs around a value and takes one pair of
// enclosing quotes away; a value in double quotes keeps both: the stored
// text ·x (· a blank) is written as "·x" and read back as ·x.
std::string onALine(const std::string& stored)
{
    const bool trimmed = isBlankOrTab(stored.front()) || isBlankOrTab(stored.back());
    const bool enclosed = stored.size() >= 2 && (stored.front() == '"' || stored.front() == '\'')
        && stored.back() == stored.front();
    return trimmed || enclosed ? '"' + stored + '"' : stored;
}

// The plain scrambled form, which the program has always read, when the code
// page can write the password and its scrambled text can stand on a line.
std::optional<std::string> plainForm(std::string_view password)
{
    if (!encodeWindows1252(password))
        return std::nullopt;
    const std::string stored = UnscrambleText(password);
    if (breaksTheLine(stored))
        return std::nullopt;
    const std::string line = onALine(stored);
    if (utf8::characterCount(line) > ProfileFile::kMaxValueLength)
        return std::nullopt;
    return line;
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
    if (password.empty())
        return StoreResult::done({});
    if (!utf8::isValid(password))
        return StoreResult::refused("the password is not valid UTF-8 text");
    if (password.find('\0') != std::string_view::npos)
        return StoreResult::refused("the password holds the control character U+0000, which no connection can send");
    // The plain form first, which a konf.ini shared with older readers understands;
    // the hex form for the rest, and for the plain form that reads "Fehler".
    std::vector<std::string> forms;
    if (std::optional<std::string> plain = plainForm(password))
        forms.push_back(std::move(*plain));
    forms.push_back(hexStoredForm(password));
    for (std::string& line : forms)
        if (utf8::characterCount(line) <= ProfileFile::kMaxValueLength
            && passwordReadFrom("[UIPWD]\nUIPWD=" + line + "\n") == password)
            return StoreResult::done(std::move(line));
    return StoreResult::refused("the password is too long: its stored form would be longer than "
                                + std::to_string(ProfileFile::kMaxValueLength)
                                + " characters, where the reader of konf.ini cuts it");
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
