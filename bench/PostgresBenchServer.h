// The PostgreSQL server of a benchmark: a throwaway one in /tmp, started and
// stopped with the tests' script, or one already running, named by the state
// file in PELLMOR_BENCH_PG_STATE (the script's format: socket, port, user of
// a superuser that logs in over the socket without a password). psql command
// lines on it, and the demo data moved over from a demo database file.
#pragma once

#include "bench/BenchSupport.h"
#include "bench/ShellBaseline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace pellmor::bench {

struct PgAddress {
    std::string socket; // folder of the unix socket
    std::string port;
    std::string superuser;
};

// The part of the program's connection string after the provider.
inline std::string programConnection(const PgAddress& server, const std::string& database, const std::string& role)
{
    return ";Data Source=" + server.socket + ";Port=" + server.port + ";Initial Catalog=" + database
           + ";User ID=" + role;
}

// psql on the database as the role, quiet, stopping at the first error; the
// server's notices (a table that IF EXISTS did not find) are left out.
inline std::string psqlCommand(const PgAddress& server, const std::string& database, const std::string& role)
{
    return "PGOPTIONS='-c client_min_messages=warning' psql -X -q -v ON_ERROR_STOP=1 -h " + shellQuote(server.socket) + " -p " + shellQuote(server.port) + " -d "
           + shellQuote(database) + " -U " + shellQuote(role);
}

// One value from psql, unaligned and without headers.
inline std::string psqlValue(const std::string& psql, const std::string& sql)
{
    return shellOutput(psql + " -At -c " + shellQuote(sql));
}

class BenchServer {
public:
    // The server named by PELLMOR_BENCH_PG_STATE, else a new one.
    BenchServer()
    {
        if (const char* existing = std::getenv("PELLMOR_BENCH_PG_STATE"); existing && *existing) {
            stateFile_ = existing;
            std::printf("server: the running one of %s\n", existing);
        } else {
            char folder[] = "/tmp/bench_postgres-XXXXXX";
            if (!mkdtemp(folder)) {
                std::perror("mkdtemp");
                std::exit(1);
            }
            stateFile_ = std::string(folder) + "/server.state";
            ownState() = stateFile_;
            // std::exit, with which a failing step ends the benchmark, runs no
            // destructors: the server is stopped on every way out.
            std::atexit([] {
                if (ownState().empty())
                    return;
                const std::string folder = std::filesystem::path(ownState()).parent_path().string();
                const std::string stop = "bash " + shellQuote(PELLMOR_PG_SERVER_SCRIPT) + " stop "
                                         + shellQuote(ownState()) + " && rm -rf " + shellQuote(folder);
                if (std::system(stop.c_str()) != 0)
                    std::fprintf(stderr, "failed: %s\n", stop.c_str());
                ownState().clear();
            });
            std::printf("server: ");
            std::fflush(stdout);
            timeShell("bash " + shellQuote(PELLMOR_PG_SERVER_SCRIPT) + " start " + shellQuote(stateFile_));
        }
        std::map<std::string, std::string> state;
        std::ifstream in(stateFile_);
        for (std::string line; std::getline(in, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                state[line.substr(0, eq)] = line.substr(eq + 1);
        address_ = {state["socket"], state["port"], state["user"]};
        if (address_.socket.empty() || address_.port.empty() || address_.superuser.empty()) {
            std::fprintf(stderr, "%s names no socket, port and user\n", stateFile_.c_str());
            std::exit(1);
        }
    }

    const PgAddress& address() const { return address_; }
    std::string superuserPsql(const std::string& database) const
    {
        return psqlCommand(address_, database, address_.superuser);
    }

private:
    static std::string& ownState()
    {
        static std::string file;
        return file;
    }

    std::string stateFile_;
    PgAddress address_;
};

// What identifies a demo file: its path, size and time of change. The
// database keeps it as its comment once the load is complete, so that a run
// on a server kept between runs loads the same file once.
inline std::string demoFileStamp(const std::string& demoFile)
{
    struct stat info {};
    if (::stat(demoFile.c_str(), &info) != 0) {
        std::fprintf(stderr, "cannot read %s\n", demoFile.c_str());
        std::exit(1);
    }
    return "pellmor demo " + std::filesystem::absolute(demoFile).string() + " " + std::to_string(info.st_size) + " "
           + std::to_string(info.st_mtime);
}

// The demo file's tables, indexes and view in a database of the server, made
// anew: each table with the statement the demo file holds (the server folds
// its unquoted names to lower case, as the program expects), filled with
// psql's \copy from the sqlite3 shell's CSV in key order, then the indexes
// and the view, then ANALYZE. The scratch tables TMP1 and TMP2 stay out:
// on the server they belong in each auditor's own schema.
inline void loadDemoData(const BenchServer& server, const std::string& demoFile, const std::string& database)
{
    const std::string stamp = demoFileStamp(demoFile);
    const std::string admin = server.superuserPsql("postgres");
    if (psqlValue(admin, "SELECT pg_catalog.shobj_description(oid, 'pg_database') FROM pg_catalog.pg_database "
                         "WHERE datname = " + pellmor::jetsql::sqlQuoted(database))
        == stamp) {
        std::printf("demo data: already in database %s\n", database.c_str());
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    timeShell(admin + " -c " + shellQuote("DROP DATABASE IF EXISTS " + database));
    timeShell(admin + " -c " + shellQuote("CREATE DATABASE " + database));
    const std::string psql = server.superuserPsql(database);

    const std::string sqlite = "sqlite3 " + shellQuote(demoFile);
    const auto objects = [&](const std::string& type) {
        std::vector<std::pair<std::string, std::string>> found;
        const std::string list = shellOutput(
            sqlite + " " + shellQuote("SELECT name || char(9) || replace(replace(sql, char(13), ' '), char(10), ' ') "
                                      "FROM sqlite_master WHERE type = '" + type + "' AND sql IS NOT NULL "
                                      "AND upper(tbl_name) NOT IN ('TMP1', 'TMP2') ORDER BY rowid"));
        std::size_t from = 0;
        while (from < list.size()) {
            std::size_t end = list.find('\n', from);
            if (end == std::string::npos)
                end = list.size();
            const std::string line = list.substr(from, end - from);
            const auto tab = line.find('\t');
            if (tab != std::string::npos)
                found.emplace_back(line.substr(0, tab), line.substr(tab + 1));
            from = end + 1;
        }
        return found;
    };
    for (auto [name, sql] : objects("table")) {
        // A clustered table of the embedded engine is an ordinary one here;
        // its rows arrive in key order all the same.
        if (const auto at = sql.find(" WITHOUT ROWID"); at != std::string::npos)
            sql.erase(at);
        timeShell(psql + " -c " + shellQuote(sql));
        timeShell(sqlite + " -csv " + shellQuote("SELECT * FROM " + name) + " | " + psql + " -c "
                  + shellQuote("\\copy " + name + " FROM pstdin WITH (FORMAT csv)"));
    }
    for (const auto& type : {"index", "view"})
        for (const auto& [name, sql] : objects(type))
            timeShell(psql + " -c " + shellQuote(sql));
    timeShell(psql + " -c ANALYZE");
    timeShell(admin + " -c " + shellQuote("COMMENT ON DATABASE " + database + " IS " + pellmor::jetsql::sqlQuoted(stamp)));
    std::printf("demo data: loaded into database %s in %.1f s\n", database.c_str(), secondsSince(start));
}

// Auditors as the README sets them up: the group role auditor may connect and
// read the data tables; each auditor has a login role in it and a scratch
// schema of its own, and may create nothing anywhere else.
inline void setUpAuditors(const BenchServer& server, const std::string& database, const std::vector<std::string>& roles)
{
    std::string sql = "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'auditor') "
                      "THEN CREATE ROLE auditor NOLOGIN; END IF; END $$;\n";
    for (const std::string& role : roles)
        sql += "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = '" + role
               + "') THEN CREATE ROLE " + role + " LOGIN IN ROLE auditor; END IF; END $$;\n";
    sql += "REVOKE ALL ON DATABASE " + database + " FROM PUBLIC;\n"
           "GRANT CONNECT ON DATABASE " + database + " TO auditor;\n"
           "REVOKE CREATE ON SCHEMA public FROM PUBLIC;\n"
           "GRANT USAGE ON SCHEMA public TO auditor;\n"
           "GRANT SELECT ON ALL TABLES IN SCHEMA public TO auditor;\n";
    for (const std::string& role : roles)
        sql += "CREATE SCHEMA IF NOT EXISTS " + role + " AUTHORIZATION " + role + ";\n";
    const std::string script = "/tmp/bench_postgres-auditors-" + std::to_string(::getpid()) + ".sql";
    writeTextFile(script, sql);
    timeShell(server.superuserPsql(database) + " -f " + shellQuote(script));
    std::filesystem::remove(script);
}

} // namespace pellmor::bench
