// The line grammar of profile files (konf.ini), shared by the reader and by
// pellmor-konf's writer, so that the writer changes exactly the value the
// reader would return:
//
//   [Provider]            opens the section "Provider"
//   [Database             opens "Database" too: the bracket may be missing
//   ; a note              is a comment
//   Provider = "SQLite"   is the key "Provider" with the raw value  "SQLite"
//
// It works on UTF-8 text; every character it looks for is ASCII.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::config::profile {

std::string_view trimBlanks(std::string_view text);

// The lines of a text without their line ends. A line ends at CR, at LF or at
// any run of them, as in the platform's reader: files from editors that write
// CR alone, or CR CR LF after a double conversion, read like CR LF files.
// The views point into text.
std::vector<std::string_view> splitLines(std::string_view text);

struct Line {
    enum class Kind { Nothing, Section, Pair };
    Kind kind = Kind::Nothing;
    std::string_view name;     // the section's or the key's name, blanks trimmed
    std::string_view rawValue; // a pair's text after the first "=", as written
};

// What one line is; decided after its leading blanks are skipped.
Line parseLine(std::string_view line);

// Names compare as the platform's case-blind comparison does, for every letter
// and not only for ASCII: [PRÜFUNG] is found as "prüfung".
std::string foldName(std::string_view name);

// Which section each line counts for. Lookups search the first section of a
// name only, so the lines of a repeated section count for none, and neither
// do keys before the first header.
class SectionWalk {
public:
    // The folded name of the section the line counts for (for a header, the
    // section it opens), or nullptr when no lookup ever sees the line.
    const std::string* place(const Line& line);

private:
    std::set<std::string> opened_;
    std::optional<std::string> current_;
};

} // namespace pellmor::config::profile
