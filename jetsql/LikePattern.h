// Jet's LIKE pattern read into the steps a matcher walks, one reading for
// the translation (which refuses a written pattern Access refuses before it
// runs) and for the embedded engine's matcher. The wildcards are those of
// the provider the auditors' queries were written for: % any run, _ one
// character; [list] one character of the list, [!list] one not in it, with
// ranges such as a-f; every other character, * ? # ] ! included, is itself.
// Inside a list every character is itself, so [%] [_] [*] [[] match those.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::jetsql {

// One character of a list is the range from it to itself.
struct LikeRange {
    char32_t low;
    char32_t high;
};

struct LikeStep {
    enum class Kind { AnyRun, OneChar, Character, List };
    Kind kind = Kind::Character;
    char32_t character = 0;
    bool negated = false;
    std::vector<LikeRange> ranges;
};

// What Access calls an invalid pattern string, with the place and the
// reason ("the [ at character 2 has no ]").
class LikePatternError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws LikePatternError for a [ without its ], and for a - in a list that
// neither joins two characters nor stands first or last. A range that runs
// backwards is left to the matcher, which alone knows the case it folds to.
// A character after `escape` (0: none) is itself, [ included.
std::vector<LikeStep> readLikePattern(std::u32string_view pattern, char32_t escape = 0);

// The UTF-8 text read as code points; a byte that starts no valid sequence
// stands for itself.
std::u32string codePoints(std::string_view utf8);
std::string utf8(std::u32string_view text);

// The first range whose low end comes after its high end, or nullptr.
const LikeRange* backwardsRange(const std::vector<LikeStep>& steps);

// "invalid pattern string 'a[b': the [ at character 2 has no ]", the form
// both engines give.
std::string invalidLikePattern(std::string_view pattern, std::string_view reason);
std::string backwardsRangeReason(const LikeRange& range);

} // namespace pellmor::jetsql
