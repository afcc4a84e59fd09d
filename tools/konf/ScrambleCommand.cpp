// scramble TEXT: the stored form of a database password for [UIPWD] UIPWD=.
// The administrator pastes it into konf.ini, so a stored form that the
// profile reader would change on the way back (trimmed blanks, a removed pair
// of quotes, a cut) or that cannot sit on one line of text is refused with
// the reason: the password would silently be a different one.
#include "Commands.h"
#include "Output.h"

#include "config/ProfileFile.h"
#include "config/Scramble.h"
#include "config/TextDecoding.h"
#include "config/Utf8.h"

#include <cstdio>
#include <optional>

namespace pellmor::konf {
namespace {

std::string codeName(char32_t code)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

bool isControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// The first character of a text that has no Windows-1252 byte; its password
// could never come back from the single-byte unscrambling.
std::optional<std::string> firstCharacterOutsideCodePage(std::string_view text)
{
    while (!text.empty()) {
        const auto character = config::utf8::decodeFirst(text);
        const std::size_t length = character ? character->length : 1;
        const std::string_view piece = text.substr(0, length);
        if (!config::encodeWindows1252(piece))
            return std::string(piece);
        text.remove_prefix(length);
    }
    return std::nullopt;
}

// Why the stored form would not come back from konf.ini unchanged; nullopt when it would.
std::optional<std::string> whyNotStorable(std::string_view stored)
{
    std::size_t position = 1;
    for (std::string_view rest = stored; !rest.empty(); ++position) {
        const auto character = config::utf8::decodeFirst(rest);
        if (character && isControl(character->code))
            return "its stored form holds the control character " + codeName(character->code)
                + " at position " + std::to_string(position)
                + ", which cannot be written into konf.ini as text";
        rest.remove_prefix(character ? character->length : 1);
    }
    const std::size_t length = position - 1;
    if (stored.front() == ' ' || stored.back() == ' ')
        return std::string("its stored form begins or ends with a blank, which the reader of konf.ini trims");
    if (stored.size() >= 2 && (stored.front() == '"' || stored.front() == '\'') && stored.back() == stored.front())
        return std::string("its stored form is enclosed in quotes, which the reader of konf.ini removes");
    if (length > config::ProfileFile::kMaxValueLength)
        return "its stored form is longer than " + std::to_string(config::ProfileFile::kMaxValueLength)
            + " characters, where the reader of konf.ini cuts it";
    return std::nullopt;
}

void refuse(const std::string& why)
{
    writeLine(stderr, "pellmor-konf: this password cannot be stored: " + why + ".");
}

} // namespace

int runScramble(const std::vector<std::string>& arguments)
{
    const std::string clearText = config::decodeConfigText(arguments.at(0));
    if (const auto character = firstCharacterOutsideCodePage(clearText)) {
        refuse("the character \"" + *character + "\" has no Windows-1252 byte");
        return 1;
    }
    const std::string stored = config::UnscrambleText(clearText);
    if (!stored.empty()) {
        if (const auto why = whyNotStorable(stored)) {
            refuse(*why);
            return 1;
        }
    }
    writeLine(stdout, stored);
    return 0;
}

} // namespace pellmor::konf
