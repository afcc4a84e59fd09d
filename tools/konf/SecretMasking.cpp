// Password masking over the pairs of a connection string. The scan follows
// the engine's quoting (a quoted value may hold ";"; a doubled quote stands
// for one) so that a quoted password is hidden whole. An unclosed quote runs
// to the end of the text: better too much hidden than a password half shown.
#include "SecretMasking.h"

#include <cctype>

namespace pellmor::konf {
namespace {

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool namesPassword(std::string_view key)
{
    const std::string name = lower(trimBlanks(key));
    constexpr std::string_view password = "password";
    return name == "pwd" || name.ends_with(password);
}

// The end of the value that starts at pos: its closing ";" or the end of the text.
std::size_t valueEnd(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
        const char quote = text[pos++];
        while (pos < text.size()) {
            if (text[pos] == quote && pos + 1 < text.size() && text[pos + 1] == quote) {
                pos += 2;
            } else if (text[pos] == quote) {
                ++pos;
                break;
            } else {
                ++pos;
            }
        }
    }
    const std::size_t semicolon = text.find(';', pos);
    return semicolon == std::string_view::npos ? text.size() : semicolon;
}

} // namespace

std::string maskPasswordValues(std::string_view text)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t equals = text.find('=', pos);
        const std::size_t semicolon = text.find(';', pos);
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            // A piece without a value: copied up to and with its ";".
            const std::size_t end = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
            out += text.substr(pos, end - pos);
            pos = end;
            continue;
        }
        const std::string_view key = text.substr(pos, equals - pos);
        const std::size_t end = valueEnd(text, equals + 1);
        const std::string_view value = text.substr(equals + 1, end - equals - 1);
        out += key;
        out += '=';
        out += namesPassword(key) && !trimBlanks(value).empty() ? kMask : value;
        if (end < text.size())
            out += ';';
        pos = end + 1;
    }
    return out;
}

std::string maskedConnectionString(const config::Settings& settings)
{
    const std::string uipwd = settings.uipwd.empty() ? std::string() : std::string(kMask);
    return maskPasswordValues(settings.providerText + settings.driver + settings.extend1 + settings.pfad
                              + settings.uid + uipwd);
}

} // namespace pellmor::konf
