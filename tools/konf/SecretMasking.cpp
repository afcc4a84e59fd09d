// Password masking over the pairs of a connection string. The scan follows
// the engine's quoting (a quoted value may hold ";"; a doubled quote stands
// for one) so that a quoted password is hidden whole. An unclosed quote runs
// to the end of the text: better too much hidden than a password half shown.
#include "SecretMasking.h"

#include <algorithm>
#include <cctype>
#include <vector>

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

// One piece of a connection string between its ";": a pair, or text without "=".
struct Piece {
    bool paired = false;
    std::string_view key;  // of a pair
    std::string_view text; // a pair's value as written (blanks and quotes kept), else the whole piece
    bool endsWithSemicolon = false;
    // A pair that names a password, or a piece without "=" that follows one.
    bool secret = false;
};

std::vector<Piece> piecesOf(std::string_view text)
{
    std::vector<Piece> pieces;
    bool afterPassword = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t equals = text.find('=', pos);
        const std::size_t semicolon = text.find(';', pos);
        Piece piece;
        std::size_t end = 0;
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            end = semicolon == std::string_view::npos ? text.size() : semicolon;
            piece.text = text.substr(pos, end - pos);
            piece.secret = afterPassword;
        } else {
            end = valueEnd(text, equals + 1);
            piece.paired = true;
            piece.key = text.substr(pos, equals - pos);
            piece.text = text.substr(equals + 1, end - equals - 1);
            piece.secret = afterPassword = namesPassword(piece.key);
        }
        piece.endsWithSemicolon = end < text.size();
        pieces.push_back(piece);
        pos = end + 1;
    }
    return pieces;
}

// The text inside a value's enclosing quotes, or the value itself.
std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A secret of fewer characters cannot be told from the words of a message,
// and masking every "a" of it would leave nothing readable; neither the engine
// nor the connection-string reader quotes a password anyway.
constexpr std::size_t kShortestMasked = 4;

void addSecret(std::vector<std::string>& secrets, std::string_view secret)
{
    if (secret.size() >= kShortestMasked)
        secrets.emplace_back(secret);
}

void replaceAll(std::string& text, std::string_view secret)
{
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kMask.size()))
        text.replace(at, secret.size(), kMask);
}

} // namespace

std::string maskPasswordValues(std::string_view text)
{
    std::string out;
    for (const Piece& piece : piecesOf(text)) {
        if (!piece.paired) {
            // Part of a password broken at its ";": the mask before it stands for it.
            if (piece.secret)
                continue;
            out += piece.text;
        } else {
            out += piece.key;
            out += '=';
            out += piece.secret && !trimBlanks(piece.text).empty() ? kMask : piece.text;
        }
        if (piece.endsWithSemicolon)
            out += ';';
    }
    return out;
}

std::string maskedConnectionString(const config::Settings& settings)
{
    const std::string uipwd = settings.uipwd.empty() ? std::string() : std::string(kMask);
    return maskPasswordValues(settings.providerText + settings.driver + settings.extend1 + settings.pfad
                              + settings.uid + uipwd);
}

std::string maskPasswordsIn(std::string_view message, const config::Settings& settings)
{
    std::vector<std::string> secrets;
    addSecret(secrets, settings.uipwd);
    for (const Piece& piece : piecesOf(settings.connectionString)) {
        if (!piece.secret)
            continue;
        addSecret(secrets, trimBlanks(piece.text));
        addSecret(secrets, unquoted(trimBlanks(piece.text)));
    }
    // The longest first, so that a piece of a password cannot leave the rest of it standing.
    std::sort(secrets.begin(), secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string out(message);
    for (const std::string& secret : secrets)
        replaceAll(out, secret);
    return out;
}

} // namespace pellmor::konf
