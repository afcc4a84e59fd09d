/*
 * Decides which konf.ini a command reads and why it cannot be read. The argument parsers fill one
 * optional slot through takeKonfOption or takeKonfWord, and konfLocation falls back to the
 * program's file when that slot is empty. whyUnreadable and unreadableKonfText then turn a failed
 * check into the error line.
 */
#include "KonfLocation.h"

#include "Commands.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace pellmor::konf {
namespace {

namespace fs = std::filesystem;

void refuseSecond(const std::optional<fs::path>& slot, const std::string& word)
{
    if (slot)
        throw ArgumentError("one konf.ini at a time: \"" + slot->string() + "\" was given before \"" + word + "\"");
}

} // namespace

void takeKonfOption(std::optional<fs::path>& slot, const std::vector<std::string>& words, std::size_t& i)
{
    // A missing value is reported before a repeat, so a trailing "--konf" says the value is
    // missing even after a FILE.
    if (i + 1 >= words.size())
        throw ArgumentError(words[i] + " needs a value");
    refuseSecond(slot, words[i] + " " + words[i + 1]);
    // i ends on the value, so the caller's loop step moves past it.
    slot = fs::path(words[++i]);
}

void takeKonfWord(std::optional<fs::path>& slot, const std::string& word, const char* command)
{
    if (slot)
        throw ArgumentError(std::string(command) + " takes one konf.ini FILE, not \"" + word + "\" besides");
    slot = fs::path(word);
}

KonfLocation konfLocation(const std::optional<fs::path>& given, const ProgramKonf& programKonf)
{
    // programFound is copied in both cases, but unreadableKonfText only consults it when the file
    // was not given.
    if (given)
        return {*given, true, programKonf.programFound};
    return {programKonf.file, false, programKonf.programFound};
}

std::optional<std::string> whyUnreadable(const fs::path& file)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // status follows links, so not_found also covers a link whose target is gone; symlink_status
    // tells the two apart.
    if (status.type() == fs::file_type::not_found) {
        std::error_code linkError;
        if (fs::is_symlink(fs::symlink_status(file, linkError)))
            return "is a link to " + fs::read_symlink(file, linkError).string() + ", which does not exist";
        return std::string("does not exist");
    }
    if (error)
        return "cannot be reached: " + error.message();
    if (fs::is_directory(status))
        return std::string("is a directory");
    if (!fs::is_regular_file(status))
        return std::string("is not a regular file");
    // errno is cleared because ifstream need not set it; a reason is appended only when the failed
    // open left one.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::string("cannot be opened") + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
    return std::nullopt;
}

std::string unreadableKonfText(const KonfLocation& konf, const std::string& why)
{
    const std::string path = "\"" + konf.file.string() + "\"";
    if (konf.given)
        return "the konf.ini " + path + " " + why + ".";
    if (konf.programFound)
        return "the konf.ini of the program pellmor, " + path + ", " + why + ". Name another with --konf FILE.";
    return "the konf.ini " + path + " " + why
           + ". The program pellmor was found neither beside this tool nor in its installed or built folder, so "
             "that is the konf.ini beside the tool; name the one to read with --konf FILE.";
}

} // namespace pellmor::konf
