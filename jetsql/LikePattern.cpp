/*
 * Reads a Jet LIKE pattern into one LikeStep per wildcard, literal character or bracketed list,
 * and builds the error texts. readLikePattern walks the pattern once and hands each bracket body
 * to listStep; backwardsRange is a later pass over the finished steps.
 */
#include "jetsql/LikePattern.h"

namespace pellmor::jetsql {

namespace {

constexpr std::string_view kHyphenReason = "a - in a list joins two characters or stands first or last";

// Builds every step but a list's; character stays 0 for the wildcards.
LikeStep step(LikeStep::Kind kind, char32_t character = 0)
{
    LikeStep out;
    out.kind = kind;
    out.character = character;
    return out;
}

// The characters between [ and ] as ranges. The reference of Access's Like:
// ! first negates; a - first (after !) or last is itself, anywhere else it
// joins the characters on either side; [] stands for nothing at all.
LikeStep listStep(std::u32string_view list)
{
    LikeStep out = step(LikeStep::Kind::List);
    // An ! with nothing after it is the list's one character.
    if (list.size() > 1 && list.front() == U'!') {
        out.negated = true;
        list.remove_prefix(1);
    }
    // For a-b-c, a-b becomes one range, then the - at index 3 is neither first nor last of five
    // and throws.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n;) {
        const char32_t c = list[i];
        if (c == U'-') {
            // In !-a the ! is already removed, so the - is first and stands for itself.
            if (i != 0 && i != n - 1)
                throw LikePatternError(std::string(kHyphenReason));
            out.ranges.push_back({c, c});
            ++i;
        } else if (i + 2 < n && list[i + 1] == U'-') {
            if (list[i + 2] == U'-')
                throw LikePatternError(std::string(kHyphenReason));
            out.ranges.push_back({c, list[i + 2]});
            i += 3;
        } else {
            out.ranges.push_back({c, c});
            ++i;
        }
    }
    return out;
}

} // namespace

std::vector<LikeStep> readLikePattern(std::u32string_view pattern, char32_t escape)
{
    std::vector<LikeStep> steps;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char32_t c = pattern[i];
        // An escape as the pattern's last character has nothing to protect and falls through to
        // the cases below.
        if (escape && c == escape && i + 1 < pattern.size()) {
            steps.push_back(step(LikeStep::Kind::Character, pattern[++i]));
        } else if (c == U'%') {
            steps.push_back(step(LikeStep::Kind::AnyRun));
        } else if (c == U'_') {
            steps.push_back(step(LikeStep::Kind::OneChar));
        } else if (c == U'[') {
            const std::size_t close = pattern.find(U']', i + 1);
            if (close == std::u32string_view::npos)
                throw LikePatternError("the [ at character " + std::to_string(i + 1) + " has no ]");
            // An empty list adds no step, so ab[]c reads as the steps a, b, c.
            if (close > i + 1)
                steps.push_back(listStep(pattern.substr(i + 1, close - i - 1)));
            // The loop's ++i then resumes just past the ].
            i = close;
        } else {
            steps.push_back(step(LikeStep::Kind::Character, c));
        }
    }
    return steps;
}

std::u32string codePoints(std::string_view utf8)
{
    std::u32string out;
    // Each code point takes at least one byte, so the byte count bounds the result.
    out.reserve(utf8.size());
    const std::size_t size = utf8.size();
    for (std::size_t at = 0; at < size;) {
        const auto lead = static_cast<unsigned char>(utf8[at++]);
        // Continuation bytes 0x80 to 0xBF get no extra, so they, like ASCII and a sequence cut
        // short by the end, stand for themselves.
        const std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (lead < 0x80 || extra == 0 || at + extra > size) {
            out.push_back(lead);
            continue;
        }
        // The mask keeps the lead's payload bits; C3 A9 gives 0x03 << 6 | 0x29, which is U+00E9.
        char32_t code = lead & (0x3F >> extra);
        bool valid = true;
        for (std::size_t i = 0; i < extra && valid; ++i) {
            const auto next = static_cast<unsigned char>(utf8[at + i]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Only the lead is taken, and at was not advanced, so the following bytes are read again
        // as leads.
        if (!valid) {
            out.push_back(lead);
            continue;
        }
        at += extra;
        out.push_back(code);
    }
    return out;
}

std::string utf8(std::u32string_view text)
{
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

const LikeRange* backwardsRange(const std::vector<LikeStep>& steps)
{
    // The pointer refers into steps and holds only while steps lives unchanged.
    for (const LikeStep& each : steps)
        for (const LikeRange& range : each.ranges)
            if (range.low > range.high)
                return &range;
    return nullptr;
}

std::string invalidLikePattern(std::string_view pattern, std::string_view reason)
{
    return "invalid pattern string '" + std::string(pattern) + "': " + std::string(reason);
}

std::string backwardsRangeReason(const LikeRange& range)
{
    // A range from z to a gives "the range z-a runs backwards".
    return "the range " + utf8(std::u32string(1, range.low)) + '-' + utf8(std::u32string(1, range.high))
           + " runs backwards";
}

} // namespace pellmor::jetsql
