#include "engines/postgres/PostgresConnect.h"

#include "engines/DbError.h"
#include "engines/postgres/PostgresErrors.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pellmor::data {
namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// The ADO names of the program's connection strings and the libpq keywords they stand for.
constexpr std::pair<const char*, const char*> kAdoKeys[] = {
    {"Data Source", "host"},  {"Port", "port"},         {"Initial Catalog", "dbname"},
    {"User ID", "user"},      {"Password", "password"},
};

Parameters parametersOf(const ConnectionString& settings)
{
    Parameters parameters;
    std::set<std::string> given;
    for (const auto& [ado, keyword] : kAdoKeys)
        if (const auto value = settings.value(ado)) {
            parameters.emplace_back(keyword, *value);
            given.insert(keyword);
        }
    // Every keyword this libpq knows may also be given under its own name;
    // the ADO name wins when both are there.
    if (PQconninfoOption* options = PQconndefaults()) {
        for (const PQconninfoOption* option = options; option->keyword; ++option) {
            const std::string keyword = option->keyword;
            if (given.count(keyword) || keyword == "client_encoding")
                continue;
            if (const auto value = settings.value(keyword))
                parameters.emplace_back(keyword, *value);
        }
        PQconninfoFree(options);
    }
    // Text reaches the snapshot as UTF-8 whatever the database's encoding.
    parameters.emplace_back("client_encoding", "UTF8");
    parameters.emplace_back("fallback_application_name", "pellmor");
    return parameters;
}

int timeoutSeconds(const ConnectionString& settings, int fallback)
{
    if (const auto value = settings.value("connect_timeout")) {
        const int seconds = std::atoi(value->c_str());
        // libpq reads 0 as "wait for ever".
        return seconds > 0 ? std::max(seconds, 2) : 0;
    }
    return fallback;
}

// Drives the attempt that PQconnectStartParams began, waiting on the socket
// as libpq asks. Returns false when the time ran out.
bool completeConnection(PGconn* conn, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        pollfd wait{PQsocket(conn), static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (wait.fd < 0)
            return true; // libpq has given up already; PQconnectPoll reports it
        int waitMs = -1;
        if (seconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            waitMs = static_cast<int>(left.count());
        }
        const int ready = poll(&wait, 1, waitMs);
        if (ready == 0)
            return false;
        status = PQconnectPoll(conn);
    }
    return true;
}

} // namespace

void PostgresCloser::operator()(pg_conn* conn) const { PQfinish(conn); }

PostgresConnection connectPostgres(const ConnectionString& settings, int defaultTimeoutSeconds)
{
    const Parameters parameters = parametersOf(settings);
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : parameters) {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // Not expanded: a database name holding "=" stays a name.
    PostgresConnection owner(PQconnectStartParams(keywords.data(), values.data(), 0));
    PGconn* conn = owner.get();
    if (!conn || PQstatus(conn) == CONNECTION_BAD)
        throw openError(conn);
    // The server's SQLSTATE of a refused login appears only in verbose
    // messages; libpq offers no result object for a failed connection.
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    const bool inTime = completeConnection(conn, timeoutSeconds(settings, defaultTimeoutSeconds));
    if (!inTime)
        throw DbError(ErrorKind::InputOutput, 0, "Cannot connect to PostgreSQL: the server did not answer in time.");
    if (PQstatus(conn) != CONNECTION_OK)
        throw openError(conn);
    PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
    return owner;
}

void reconnectPostgres(pg_conn* conn, int seconds)
{
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    // A server that refuses at once (stopped, its socket gone) fails the
    // start itself; libpq's message then says why.
    const bool started = PQresetStart(conn) == 1;
    const bool inTime = !started || completeConnection(conn, seconds);
    PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
    if (!inTime)
        throw DbError(ErrorKind::InputOutput, 0,
                      "The connection to PostgreSQL was lost and the server did not answer again in time.");
    if (PQstatus(conn) != CONNECTION_OK)
        throw openError(conn);
}

} // namespace pellmor::data
