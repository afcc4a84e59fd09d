/*
 * Builds the configuration files for a database and writes those that are missing. konfIniFor puts
 * the database path, quoted by connectionValue when needed, in place of the placeholder in the
 * konf.ini template. writeKonfFiles writes konf.ini and the two query templates through
 * writeNewFile, so any file that already exists is left alone.
 */
#include "KonfFiles.h"

#include "DemoTexts.h"
#include "FilePlacement.h"

#include <utility>

namespace pellmor::demo {
namespace {

// A connection-string value is quoted only when it has to be:
// /srv/demo.db stays as it is, /srv/a;b.db is written "/srv/a;b.db",
// and /srv/"x".db is written "/srv/""x"".db".
std::string connectionValue(const std::string& value)
{
    // An empty value is not plain, so it is written as two quote characters.
    const bool plain = value.find_first_of(";\"'") == std::string::npos && !value.empty()
                       && value.front() != ' ' && value.back() != ' ';
    if (plain)
        return value;
    std::string quoted = "\"";
    for (const char c : value) {
        // A quote inside the value is doubled, and each other character is copied as it is.
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

std::string konfIniFor(const std::filesystem::path& database)
{
    constexpr std::string_view placeholder = "@DATA_SOURCE@";
    std::string text(kKonfIniTemplate);
    const auto at = text.find(placeholder);
    // Only the first occurrence of the placeholder is replaced.
    text.replace(at, placeholder.size(), connectionValue(database.string()));
    return text;
}

std::vector<std::filesystem::path> writeKonfFiles(const std::filesystem::path& dir,
                                                  const std::filesystem::path& database)
{
    // The throwing overload is used, so a directory that cannot be created ends the call with an
    // exception.
    std::filesystem::create_directories(dir);
    std::vector<std::filesystem::path> created;
    const std::pair<const char*, std::string> texts[] = {
        {"konf.ini", konfIniFor(database)},
        {"konf1.txt", std::string(kKonf1Template)},
        {"konf2.txt", std::string(kKonf2Template)},
    };
    for (const auto& [name, bytes] : texts) {
        // A file that already exists is skipped and left out of the returned list.
        if (writeNewFile(dir / name, bytes))
            created.push_back(dir / name);
    }
    return created;
}

} // namespace pellmor::demo
