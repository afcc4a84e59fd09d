/*
 * Converts between codes 0 to 255 and characters in both directions through one 32-entry table for
 * codes 128 to 159; every other code is the UTF-16 unit of the same number. ansiCode reverses
 * ansiCharacter by searching that table.
 */
#include "engines/sqlite/jet/JetAnsi.h"

#include <array>

namespace pellmor::data::jet::detail {
namespace {

// 128 to 159; every other code is the Latin-1 character of its number.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QChar ansiCharacter(int code)
{
    if (code >= 128 && code < 160)
        return QChar(highControls[static_cast<std::size_t>(code - 128)]);
    return QChar(static_cast<char16_t>(code));
}

std::optional<int> ansiCode(QChar character)
{
    const char16_t unicode = character.unicode();
    // Codes below 128 and from 160 to 255 are their own characters and need no lookup; only 128 to
    // 159 can be remapped.
    if (unicode < 128 || (unicode >= 160 && unicode < 256))
        return unicode;
    // A linear search over 32 entries, where the index plus 128 gives the code: a match at entry 2
    // returns 130.
    for (std::size_t i = 0; i < highControls.size(); ++i)
        if (highControls[i] == unicode)
            return static_cast<int>(128 + i);
    return std::nullopt;
}

} // namespace pellmor::data::jet::detail
