#include "engines/postgres/PostgresErrors.h"

#include "engines/UnknownName.h"

#include <libpq-fe.h>

#include <cctype>

namespace pellmor::data {
namespace {

bool isSqlStateChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

std::string withSqlState(std::string message, std::string_view sqlState)
{
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    if (!sqlState.empty())
        message += " [SQLSTATE " + std::string(sqlState) + "]";
    return message;
}

// A verbose libpq message reads "SEVERITY:  CODE: text" and ends with a
// "LOCATION:" line. The SQLSTATE sits between the severity's two blanks and
// the code's ": "; the severity itself may be translated, the layout is not.
struct VerboseParts {
    std::string sqlState;
    std::string plainMessage;
};

VerboseParts splitVerbose(std::string_view message)
{
    VerboseParts parts;
    std::string plain;
    std::size_t lineStart = 0;
    while (lineStart < message.size()) {
        std::size_t lineEnd = message.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = message.size();
        std::string line(message.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        if (line.rfind("LOCATION:", 0) == 0)
            continue;
        for (std::size_t at = line.find(":  "); at != std::string::npos; at = line.find(":  ", at + 1)) {
            const std::size_t code = at + 3;
            if (code + 7 <= line.size() && line[code + 5] == ':' && line[code + 6] == ' ') {
                bool all = true;
                for (std::size_t i = code; i < code + 5; ++i)
                    all = all && isSqlStateChar(line[i]);
                if (all) {
                    // The last attempt's state counts: libpq tries several
                    // addresses and reports each.
                    parts.sqlState = line.substr(code, 5);
                    line.erase(code, 7);
                    break;
                }
            }
        }
        plain += line + "\n";
    }
    parts.plainMessage = plain;
    return parts;
}

} // namespace

ErrorKind kindOfSqlState(std::string_view s)
{
    if (s.size() != 5)
        return ErrorKind::Other;
    const std::string_view cls = s.substr(0, 2);
    // The server or the way to it failed: connection, resources (a full disk
    // is 53100), system errors, and a server shutting down or starting up.
    if (cls == "08" || cls == "53" || cls == "58" || s.substr(0, 4) == "57P0")
        return ErrorKind::InputOutput;
    // The database refused what it was asked: bad SQL, data, constraints,
    // authorization, unknown database or schema, corrupt data.
    for (const std::string_view database : {"0A", "21", "22", "23", "28", "2B", "3D", "3F", "42", "44"})
        if (cls == database)
            return ErrorKind::Database;
    if (s == "XX001" || s == "XX002")
        return ErrorKind::Database;
    return ErrorKind::Other;
}

int sqlStateCode(std::string_view sqlState)
{
    int code = 0;
    for (char c : sqlState) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
        code = code * 36 + digit;
    }
    return code;
}

bool sessionLost(const DbError& error, const pg_conn* conn)
{
    if (conn && PQstatus(conn) == CONNECTION_BAD)
        return true;
    // The code holds the SQLSTATE in base 36: its class is what stands above the last three characters.
    constexpr int kBelowClass = 36 * 36 * 36;
    const int code = error.engineCode();
    if (code != 0 && code / kBelowClass == sqlStateCode("08"))
        return true;
    for (const std::string_view ended : {"57P01", "57P02", "57P03"})
        if (code == sqlStateCode(ended))
            return true;
    return false;
}

DbError resultError(const pg_result* result, const pg_conn* conn, const std::string& sql)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message;
    if (primary) {
        message = primary;
        if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
            message += std::string(" (") + detail + ")";
    } else {
        // A failure of libpq itself, such as a lost connection, has no fields.
        message = result ? PQresultErrorMessage(result) : "";
        if (message.empty() && conn)
            message = PQerrorMessage(conn);
    }
    std::string sqlState = state ? state : "";
    if (sqlState == "42703" && primary)
        if (const std::optional<std::string> unknown = nameBetween(primary, "column ", " does not exist"))
            message = unknownNameMessage(*unknown);
    // Without a result of the server, a broken connection is the cause.
    if (sqlState.empty() && conn && PQstatus(conn) == CONNECTION_BAD)
        return DbError(ErrorKind::InputOutput, 0, withSqlState(message, {}), sql);
    return DbError(kindOfSqlState(sqlState), sqlStateCode(sqlState), withSqlState(message, sqlState), sql);
}

DbError openError(const pg_conn* conn)
{
    const VerboseParts parts = splitVerbose(conn ? PQerrorMessage(conn) : "out of memory");
    const std::string message = withSqlState("Cannot connect to PostgreSQL: " + parts.plainMessage, parts.sqlState);
    if (!conn)
        return DbError(ErrorKind::Other, 0, message);
    // The server asked for a password and none was given: an authorization failure.
    if (parts.sqlState.empty() && conn && PQconnectionNeedsPassword(conn))
        return DbError(ErrorKind::Database, sqlStateCode("28000"), message);
    // No answer of the server at all: refused, unknown host, timed out.
    if (parts.sqlState.empty())
        return DbError(ErrorKind::InputOutput, 0, message);
    return DbError(kindOfSqlState(parts.sqlState), sqlStateCode(parts.sqlState), message);
}

} // namespace pellmor::data
