// Setting a value: find the place in the decoded text with the reader's own
// grammar, then splice the value's bytes into the file at the same place.
#include "config/ProfileEdit.h"

#include "config/ProfileGrammar.h"
#include "config/TextDecoding.h"
#include "config/Utf8.h"

#include <array>

namespace pellmor::config {
namespace {

// A change of the decoded text: `length` characters at `offset` give way to `text`.
struct Edit {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string text;
};

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The line end the file uses most: CR LF, LF or CR; LF when it has none.
std::string lineEndOf(std::string_view text)
{
    std::size_t crlf = 0, lf = 0, cr = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            ++lf;
        else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++crlf, ++i;
        else if (text[i] == '\r')
            ++cr;
    }
    if (crlf > 0 && crlf >= lf && crlf >= cr)
        return "\r\n";
    return cr > lf ? "\r" : "\n";
}

std::size_t offsetIn(std::string_view text, std::string_view part)
{
    return static_cast<std::size_t>(part.data() - text.data());
}

Edit valueEdit(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const std::string wantedSection = profile::foldName(section);
    const std::string wantedKey = profile::foldName(key);
    profile::SectionWalk walk;
    std::optional<std::string_view> lastLine; // of the wanted section, so far
    for (const std::string_view rawLine : profile::splitLines(text)) {
        const profile::Line line = profile::parseLine(rawLine);
        const std::string* placed = walk.place(line);
        if (!placed || *placed != wantedSection)
            continue;
        if (line.kind == profile::Line::Kind::Pair && profile::foldName(line.name) == wantedKey) {
            const std::string_view old = profile::trimBlanks(line.rawValue);
            return {offsetIn(text, old), old.size(), std::string(value)};
        }
        lastLine = rawLine;
    }
    const std::string lineEnd = lineEndOf(text);
    const std::string pair = std::string(key) + "=" + std::string(value);
    if (lastLine)
        return {offsetIn(text, *lastLine) + lastLine->size(), 0, lineEnd + pair};
    const std::string lines = "[" + std::string(section) + "]" + lineEnd + pair;
    if (text.empty() || isLineEnd(text.back()))
        return {text.size(), 0, lines + lineEnd};
    return {text.size(), 0, lineEnd + lines};
}

// Where a place of the decoded text lies in the file's bytes.
std::size_t byteOffset(const ConfigTextForm& form, std::string_view text, std::size_t offset)
{
    if (form.encoding == ConfigEncoding::Utf8)
        return form.byteOrderMark + offset;
    // Every byte of a Windows-1252 file became one character.
    return form.byteOrderMark + utf8::characterCount(text.substr(0, offset));
}

std::optional<std::string> encoded(std::string_view text, ConfigEncoding encoding)
{
    if (encoding == ConfigEncoding::Utf8)
        return std::string(text);
    return encodeWindows1252(text);
}

} // namespace

std::optional<std::string> withValue(std::string_view bytes, std::string_view section, std::string_view key,
                                     std::string_view value)
{
    const ConfigTextForm form = configTextForm(bytes);
    const std::string text = decodeConfigText(bytes);
    const Edit edit = valueEdit(text, section, key, value);
    const std::string wanted = text.substr(0, edit.offset) + edit.text + text.substr(edit.offset + edit.length);

    const std::string_view head = bytes.substr(0, byteOffset(form, text, edit.offset));
    const std::string_view tail = bytes.substr(byteOffset(form, text, edit.offset + edit.length));
    // The file's own encoding first. The other one helps a file that was
    // Windows-1252 only through its old value: new bytes C3 A9 would make it
    // valid UTF-8 and read as "é" where "Ã©" was meant.
    const ConfigEncoding other =
        form.encoding == ConfigEncoding::Utf8 ? ConfigEncoding::Windows1252 : ConfigEncoding::Utf8;
    for (const ConfigEncoding encoding : std::array{form.encoding, other}) {
        const std::optional<std::string> piece = encoded(edit.text, encoding);
        if (!piece)
            continue;
        std::string candidate = std::string(head) + *piece + std::string(tail);
        if (decodeConfigText(candidate) == wanted)
            return candidate;
    }
    return std::nullopt;
}

} // namespace pellmor::config
