// The PostgreSQL server the test run started (tests/support/pg_server.sh, a
// CTest fixture), read from the state file the fixture wrote. Databases and
// roles are made here with libpq directly, not with the engine under test.
#pragma once

#include <string>
#include <vector>

namespace pellmor::test {

class PgServer {
public:
    // Reads the file named by PELLMOR_PG_STATE. Throws std::runtime_error
    // when there is none: a test that needs the server fails without it.
    static PgServer fromFixture();

    // The program's connection string for a database, as the superuser over
    // the unix socket (trusted, no password).
    std::string connectionString(const std::string& database) const;
    // The same over TCP (password checked), for the given role.
    std::string tcpConnectionString(const std::string& database, const std::string& user,
                                    const std::string& password) const;

    // A port on loopback on which nothing listens: chosen by the kernel a
    // moment ago, then let go.
    static int closedPort();

    // A new, empty database with a name not used before in this run.
    std::string createDatabase() const;
    // Runs an SQL script (several statements allowed) in a database as the superuser.
    void exec(const std::string& database, const std::string& sql) const;

    // The rows of a query, each value in the server's text form; null as "<null>".
    std::vector<std::vector<std::string>> rows(const std::string& database, const std::string& sql) const;

    const std::string& host() const { return host_; }
    int port() const { return port_; }
    // The superuser the tests connect as; its scratch schema bears its name.
    const std::string& user() const { return user_; }

private:
    std::string socket_;
    std::string host_;
    int port_ = 0;
    std::string user_;
    std::string password_;
};

} // namespace pellmor::test
