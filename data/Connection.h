// The program's one database connection: a connection string and a provider
// are set, then it is opened; it stays open for the whole run.
#pragma once

#include "engines/Engine.h"

#include <memory>
#include <string>
#include <vector>

namespace pellmor::data {

// Opens the engine that the provider names ("SQLite", "Microsoft.Jet.OLEDB.4.0",
// "PostgreSQL"), with the connection string's settings. Throws DbError with
// the kind of the failure.
std::unique_ptr<Engine> openEngine(const std::string& providerText, const std::string& connectionString);

class Connection {
public:
    Connection();
    ~Connection();

    // Both throw DbError (kind Other) while the connection is open.
    void setConnectionString(std::string text);
    void setProvider(std::string providerText);
    const std::string& connectionString() const { return connectionString_; }
    const std::string& provider() const { return provider_; }

    // Throws DbError with the kind of the failure; harmless when already open.
    void open();
    // Harmless on a closed connection.
    void close();
    void setConnected(bool connected);
    bool isConnected() const { return engine_ != nullptr; }

    // Throws DbError (kind Other) when the connection is closed.
    Engine& engine();
    std::vector<std::string> tableNames();

private:
    std::string connectionString_;
    std::string provider_;
    std::unique_ptr<Engine> engine_;
};

} // namespace pellmor::data
