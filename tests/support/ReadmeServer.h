// A PostgreSQL server set up the way the README tells an administrator to:
// its SQL statements read from the README itself, so that a statement there
// that does not work, or grants other rights than it says, fails the tests
// that run them on the test server.
#pragma once

#include "support/PgServer.h"

#include <QStringList>

#include <filesystem>

#include <string>
#include <vector>

namespace pellmor::test {

// The password every auditor of these tests logs in with: not ASCII, with
// the signs a connection string must not mistake.
inline constexpr char kAuditorPassword[] = "Pr\xC3\xBC" "fer-2024!x";

// The README's statements for the server, in its order: the lines of its
// PostgreSQL section that are SQL statements, and the one that requires the trail.
struct ReadmeSql {
    QStringList createDatabase; // run in the database postgres
    QStringList perDatabase;    // once, in the new database
    QStringList perAuditor;     // for each auditor (they name alice)
    QString requireTrail;       // run by the administrator in the database
};

ReadmeSql readmeSql(const QString& readmeFile);

// Roles belong to the whole server, so each database of a test run gets
// role names of its own: the README's auditor and alice become
// <database>_auditor and <database>_alice; another auditor, say bob,
// <database>_bob; the verifier <database>_verifier.
struct Names {
    std::string database;
    std::string group() const { return database + "_auditor"; }
    std::string auditor(const std::string& readmeName = "alice") const { return database + "_" + readmeName; }
    // The README's role that verifies the trail.
    std::string verifier() const { return auditor("verifier"); }
};

// A database name no other test of the run uses.
std::string uniqueDatabaseName();

// The statements with the test's names, the README's alice standing for the
// auditor readmeName, and the test's password.
std::string forServer(const QStringList& statements, const Names& names, const std::string& readmeName = "alice");

// A new database set up as the README tells: made, given the data tables of
// dataSql, connected to once by the administrator (which installs Jet's
// functions and the trail), given the README's rights, and the auditors
// (by their README names, say alice and bob) made with their scratch schemas.
Names readmeDatabase(const PgServer& server, const ReadmeSql& readme, const std::string& dataSql,
                     const std::vector<std::string>& auditors);

// The sections of a konf.ini that name a PostgreSQL server; `connection`
// holds the pairs after Provider=PostgreSQL.
std::string konfFor(const std::string& connection, const std::string& userPiece);

// The pairs of a connection over TCP, without user and password.
std::string tcpPairs(const PgServer& server, const std::string& database);

// Over the socket as the superuser, which needs no password.
std::string administratorPairs(const PgServer& server, const std::string& database);

// The auditor's konf.ini as the README writes it, in the folder, the
// password stored by the tool's set-password, the file readable by its
// owner alone.
std::filesystem::path writeAuditorKonf(const std::filesystem::path& folder, const PgServer& server,
                                       const Names& names, const std::string& readmeName, const QString& konfTool);

} // namespace pellmor::test
