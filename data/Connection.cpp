/*
 * Builds a database engine from a provider name and a connection string and holds it in a
 * Connection. The engine exists only between open and close. The provider and the connection
 * string can change only while there is no engine, since open reads them to build it.
 */
#include "data/Connection.h"

#include "engines/ConnectionString.h"
#include "engines/DbError.h"
#include "engines/postgres/PostgresEngine.h"
#include "engines/sqlite/SqliteEngine.h"

#include <strings.h>

namespace pellmor::data {

std::unique_ptr<Engine> openEngine(const std::string& providerText, const std::string& connectionString)
{
    const std::string provider = providerName(providerText);
    const ConnectionString settings = ConnectionString::parse(connectionString);
    // The Jet provider name is served by the SQLite engine too, on the file that the Data Source
    // setting names.
    if (strcasecmp(provider.c_str(), "SQLite") == 0
        || strcasecmp(provider.c_str(), "Microsoft.Jet.OLEDB.4.0") == 0) {
        const auto file = settings.value("Data Source");
        if (!file || file->empty())
            throw DbError(ErrorKind::Other, 0, "The connection string names no Data Source.");
        return std::make_unique<SqliteEngine>(*file);
    }
    if (strcasecmp(provider.c_str(), "PostgreSQL") == 0)
        return std::make_unique<PostgresEngine>(settings);
    throw DbError(ErrorKind::Other, 0, "The provider \"" + provider + "\" is not known.");
}

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::setConnectionString(std::string text)
{
    if (engine_)
        throw DbError(ErrorKind::Other, 0, "The connection string cannot change while the connection is open.");
    connectionString_ = std::move(text);
}

void Connection::setProvider(std::string providerText)
{
    if (engine_)
        throw DbError(ErrorKind::Other, 0, "The provider cannot change while the connection is open.");
    provider_ = std::move(providerText);
}

void Connection::open()
{
    // When openEngine throws, engine_ stays null and the connection stays closed.
    if (!engine_)
        engine_ = openEngine(provider_, connectionString_);
}

// Drops the engine; isConnected then reports false and engine() throws.
void Connection::close() { engine_.reset(); }

void Connection::setConnected(bool connected)
{
    if (connected)
        open();
    else
        close();
}

Engine& Connection::engine()
{
    if (!engine_)
        throw DbError(ErrorKind::Other, 0, "The database connection is not open.");
    return *engine_;
}

std::vector<std::string> Connection::tableNames() { return engine().tableNames(); }

} // namespace pellmor::data
