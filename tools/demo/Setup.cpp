/*
 * Lays out the demo in one directory. The database is written only when it is absent; then
 * writeKonfFiles gets the database's absolute path, and every path created is collected in order.
 */
#include "Setup.h"

#include "KonfFiles.h"

namespace pellmor::demo {

std::string demoKonfIni(const std::filesystem::path& database) { return konfIniFor(database); }

std::vector<std::filesystem::path> setupDemo(const std::filesystem::path& dir, const DemoOptions& options)
{
    // A normalised absolute root keeps the database path given to the configuration independent of
    // the working directory.
    const auto root = std::filesystem::absolute(dir).lexically_normal();
    std::filesystem::create_directories(root);
    std::vector<std::filesystem::path> created;

    const auto database = root / kDemoDatabaseName;
    // An existing database is kept as it is, whatever options it was written with.
    if (!std::filesystem::exists(database)) {
        writeDemoDatabase(database, options, false);
        created.push_back(database);
    }
    for (const auto& file : writeKonfFiles(root, database))
        created.push_back(file);
    return created;
}

} // namespace pellmor::demo
