// Which konf.ini show, query and history read: the file given with
// --konf FILE (show and history also take it standing alone, as they always
// did), else the one the program pellmor itself reads, in its folder
// (tools/demo/ProgramFolder.h): /usr/lib/pellmor/konf.ini installed, a link to
// /etc/pellmor/konf.ini; build/app/konf.ini in the build tree.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellmor::konf {

// The konf.ini the program reads, as main found it.
struct ProgramKonf {
    std::filesystem::path file;
    // false: the program was found in none of its places, and file lies
    // beside this tool.
    bool programFound = false;
};

// The file a command reads and whether the user named it.
struct KonfLocation {
    std::filesystem::path file;
    bool given = false;
    bool programFound = false;
};

// Takes words[i + 1] as the value of --konf (words[i]) and moves i onto it.
// The value is a path, taken byte for byte. Throws ArgumentError when a
// konf.ini was given before (with --konf or standing alone) or the value is
// missing.
void takeKonfOption(std::optional<std::filesystem::path>& slot, const std::vector<std::string>& words, std::size_t& i);

// FILE standing alone for show and history: the same slot as --konf.
void takeKonfWord(std::optional<std::filesystem::path>& slot, const std::string& word, const char* command);

KonfLocation konfLocation(const std::optional<std::filesystem::path>& given, const ProgramKonf& programKonf);

// Why a file cannot be read, or nullopt: "does not exist", "is a link to
// /etc/pellmor/konf.ini, which does not exist", "is a directory", "cannot be
// opened: Permission denied".
std::optional<std::string> whyUnreadable(const std::filesystem::path& file);

// The line for the error stream when the konf.ini cannot be read: which file
// it was, why, and for the program's own one, how to name another:
//   the konf.ini of the program pellmor, "/usr/lib/pellmor/konf.ini", is a link
//   to /etc/pellmor/konf.ini, which does not exist. Name another with --konf FILE.
std::string unreadableKonfText(const KonfLocation& konf, const std::string& why);

} // namespace pellmor::konf
