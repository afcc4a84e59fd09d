/*
 * Reads the fixture's key=value state file into a server description, builds the program's
 * connection strings from it, and runs SQL on the server through libpq over the unix socket. Each
 * call of rows opens a connection of its own and closes it on return, and exec is rows with the
 * result dropped, so no session outlives a call. createDatabase and closedPort give a test a
 * database name and a port of its own.
 */
#include "support/PgServer.h"

#include "jetsql/SqlText.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace pellmor::test {
namespace {

// A connection-string value in double quotes, inner ones doubled, as SQL
// quotes a name.
std::string quotedValue(const std::string& value) { return pellmor::jetsql::sqlQuotedIdentifier(value); }

} // namespace

PgServer PgServer::fromFixture()
{
    const char* path = std::getenv("PELLMOR_PG_STATE");
    // An unset variable and an empty one both mean the fixture did not run.
    if (!path || !*path)
        throw std::runtime_error("PELLMOR_PG_STATE is not set: run the test through ctest, "
                                 "whose fixture postgres_server starts the server");
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(std::string("no PostgreSQL test server: cannot read ") + path);
    std::map<std::string, std::string> values;
    // Each line splits at its first '=', so a value may itself hold '='; lines without one are
    // skipped, and a repeated key keeps its last value.
    for (std::string line; std::getline(in, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    PgServer server;
    server.socket_ = values["socket"];
    server.host_ = values["host"];
    // atoi gives 0 for a missing or non-numeric port, which the check below rejects.
    server.port_ = std::atoi(values["port"].c_str());
    server.user_ = values["user"];
    server.password_ = values["password"];
    // Host and password may be empty; socket, a positive port and a user are required.
    if (server.socket_.empty() || server.port_ <= 0 || server.user_.empty())
        throw std::runtime_error(std::string("incomplete PostgreSQL state file ") + path);
    return server;
}

std::string PgServer::connectionString(const std::string& database) const
{
    // The socket path stands as Data Source and no password pair is written.
    return "Provider=PostgreSQL;Data Source=" + quotedValue(socket_) + ";Port=" + std::to_string(port_)
           + ";Initial Catalog=" + quotedValue(database) + ";User ID=" + quotedValue(user_);
}

std::string PgServer::tcpConnectionString(const std::string& database, const std::string& user,
                                          const std::string& password) const
{
    // The host goes in unquoted, unlike the other values; sslmode=disable turns TLS off for this
    // connection.
    return "Provider=PostgreSQL;Data Source=" + host_ + ";Port=" + std::to_string(port_)
           + ";Initial Catalog=" + quotedValue(database) + ";User ID=" + quotedValue(user)
           + ";Password=" + quotedValue(password) + ";sslmode=disable";
}

namespace {
using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;
} // namespace

void PgServer::exec(const std::string& database, const std::string& sql) const
{
    // The rows are built and thrown away; an error still throws with the SQL in its message.
    rows(database, sql);
}

std::vector<std::vector<std::string>> PgServer::rows(const std::string& database, const std::string& sql) const
{
    const std::string port = std::to_string(port_);
    // Parallel null-ended arrays as PQconnectdbParams takes them; a host that is a directory path
    // makes libpq connect over the unix socket there.
    const char* keywords[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {socket_.c_str(), port.c_str(), database.c_str(), user_.c_str(), nullptr};
    Connection conn(PQconnectdbParams(keywords, values, 0), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot connect to the test server: " + std::string(PQerrorMessage(conn.get())));
    // PQexec sends the whole string as one request, so a script of several statements runs and the
    // result is that of the last statement.
    Result result(PQexec(conn.get(), sql.c_str()), &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    // Both a command result and a row result pass; anything else throws with the server's message
    // followed by the SQL.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("test SQL failed: " + std::string(PQresultErrorMessage(result.get())) + sql);
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        auto& row = out.emplace_back();
        for (int c = 0; c < PQnfields(result.get()); ++c)
            row.push_back(PQgetisnull(result.get(), r, c) ? "<null>" : PQgetvalue(result.get(), r, c));
    }
    return out;
}

int PgServer::closedPort()
{
    // With port 0 in the zeroed address the kernel picks a free port on bind; getsockname reads it
    // back, and closing the socket leaves nothing listening there.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no free port on loopback");
    close(fd);
    return ntohs(address.sin_port);
}

std::string PgServer::createDatabase() const
{
    static std::atomic<int> counter = 0;
    // Process id and a per-process counter keep names apart across processes of one run: the third
    // database of process 4242 is "t4242_3".
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    exec("postgres", "CREATE DATABASE " + name);
    return name;
}

} // namespace pellmor::test
