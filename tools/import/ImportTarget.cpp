/*
 * Decides where an import writes: either a database file, named by --into or by the Data Source of
 * a konf.ini, or a PostgreSQL server, given by a connection string in --into or by a konf.ini
 * passed with --konf. importTarget handles the file case and serverTarget the server case.
 * serverTarget relies on isConnectionString to tell a connection string from a path, and on
 * serverOfKonf for a konf.ini. Every refusal is an ImportError whose file is the konf.ini's path
 * or "--into", with table and row left empty.
 */
#include "tools/import/ImportTarget.h"

#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "engines/ConnectionString.h"
#include "engines/DbError.h"
#include "engines/sqlite/AccessSignature.h"
#include "tools/demo/ProgramFolder.h"
#include "tools/import/ImportSource.h"

#include <cctype>
#include <strings.h>

namespace pellmor::importing {

std::filesystem::path programFolder()
{
    return demo::programFolderOf(demo::runningToolFolder()).path;
}

std::filesystem::path programKonf() { return programFolder() / "konf.ini"; }

// A path given with --into is returned unchecked. Otherwise konf.ini must exist, name the SQLite
// or the Jet provider (compared without case), and give a non-empty Data Source that is not an
// Access file.
std::filesystem::path importTarget(const std::optional<std::filesystem::path>& into, const std::filesystem::path& konf)
{
    if (into)
        return *into;
    const std::string where = konf.string();
    if (!std::filesystem::exists(konf))
        throw ImportError(where, "", 0, "there is no konf.ini to name the database: give it with --into DB");
    const config::SettingsRead read = config::readSettings(config::ProfileFile::load(konf));
    const std::string provider = data::providerName(read.settings.providerText);
    if (read.providerMissing
        || (strcasecmp(provider.c_str(), "SQLite") != 0 && strcasecmp(provider.c_str(), "Microsoft.Jet.OLEDB.4.0") != 0))
        throw ImportError(where, "", 0, "konf.ini names no database of the embedded engine: give it with --into DB");
    const auto source = data::ConnectionString::parse(read.settings.connectionString).value("Data Source");
    if (!source || source->empty())
        throw ImportError(where, "", 0, "konf.ini names no Data Source: give the database with --into DB");
    const std::filesystem::path database = *source;
    // An Access file is refused whether it is recognised by its contents or only by its name.
    if (data::isAccessDatabaseFile(database) || data::hasAccessFileName(database))
        throw ImportError(where, "", 0,
                          "konf.ini names the Access file " + database.string()
                              + " itself: import into a database of the program with --into DB and let "
                                "konf.ini name that database (--setup DIR writes a konf.ini for it)");
    return database;
}

// Unlike importTarget, a konf.ini that names another provider is not an error here: it gives
// nullopt. A file that cannot be read, or that names no provider at all, throws.
std::optional<data::ConnectionString> serverOfKonf(const std::filesystem::path& konf)
{
    const std::string where = konf.string();
    const config::ProfileFile profile = config::ProfileFile::load(konf);
    if (!profile.unreadReason().empty())
        throw ImportError(where, "", 0, "cannot be read: " + profile.unreadReason());
    const config::SettingsRead read = config::readSettings(profile);
    if (read.providerMissing)
        throw ImportError(where, "", 0, "names no provider in [Provider]");
    if (strcasecmp(data::providerName(read.settings.providerText).c_str(), "PostgreSQL") != 0)
        return std::nullopt;
    // The password joins as the program joins it, and no message here quotes it.
    try {
        return data::ConnectionString::parse(read.settings.connectionString);
    } catch (const data::DbError& e) {
        throw ImportError(where, "", 0, e.what());
    }
}

// Skips leading spaces, matches "provider" without case, skips more spaces and then needs "=". So
// "  Provider = PostgreSQL;…" is a connection string, while "provider.db" and "Provider" alone are
// not.
bool isConnectionString(std::string_view into)
{
    while (!into.empty() && std::isspace(static_cast<unsigned char>(into.front())))
        into.remove_prefix(1);
    constexpr std::string_view kProvider = "provider";
    if (into.size() <= kProvider.size() || strncasecmp(into.data(), kProvider.data(), kProvider.size()) != 0)
        return false;
    into.remove_prefix(kProvider.size());
    while (!into.empty() && std::isspace(static_cast<unsigned char>(into.front())))
        into.remove_prefix(1);
    return !into.empty() && into.front() == '=';
}

std::optional<data::ConnectionString> serverTarget(const std::optional<std::filesystem::path>& into,
                                                   const std::optional<std::filesystem::path>& konf)
{
    // A konf given with --konf decides alone, and --into is then not looked at.
    if (konf)
        return serverOfKonf(*konf);
    if (!into || !isConnectionString(into->string()))
        return std::nullopt;
    data::ConnectionString settings;
    try {
        settings = data::ConnectionString::parse(into->string());
    } catch (const data::DbError& e) {
        throw ImportError("--into", "", 0, e.what());
    }
    // A connection string with no Provider key is reported as "Provider=" with nothing after it.
    const std::string provider = settings.value("Provider").value_or("");
    if (strcasecmp(provider.c_str(), "PostgreSQL") != 0)
        throw ImportError("--into", "", 0,
                          "the import writes a database file or a PostgreSQL server (Provider=PostgreSQL;…), not "
                          "Provider=" + provider);
    return settings;
}

} // namespace pellmor::importing
