/*
 * Reads a template file as raw bytes, decodes it to UTF-8 with decodeConfigText and makes every
 * line break CR LF; a missing, non-regular or unreadable file gives kFallbackQuery instead.
 */
#include "crosstab/QueryTemplate.h"

#include "config/TextDecoding.h"

#include <fstream>
#include <iterator>

namespace pellmor::crosstab {

std::string withCrLfLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            // A CR followed by LF is one break, so the LF is skipped rather than doubled.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string loadQueryTemplate(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return kFallbackQuery;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return kFallbackQuery;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return kFallbackQuery;
    return withCrLfLineBreaks(config::decodeConfigText(bytes));
}

} // namespace pellmor::crosstab
