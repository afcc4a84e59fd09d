/*
 * Takes the SQL statements of the README's PostgreSQL section, sorts them into the one that
 * creates the database, those run once in it and those run for each auditor, and rewrites the
 * README's names and password into names of this run. readmeDatabase runs them in that order on
 * the test server, with one administrator connection through the engine between data and grants.
 * konfFor, tcpPairs and writeAuditorKonf then give an auditor a konf.ini whose password the konf
 * tool stores.
 */
#include "support/ReadmeServer.h"

#include "support/ToolRun.h"

#include "data/Connection.h"

#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <fstream>

#include <unistd.h>

namespace pellmor::test {

ReadmeSql readmeSql(const QString& readmeFile)
{
    QFile file(readmeFile);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the README");
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf("\n## Several auditors, one server: PostgreSQL\n");
    const qsizetype end = text.indexOf("\n## ", start + 1);
    // Only whole trimmed lines from a keyword to a closing ';' count, so prose and statements
    // spread over lines are left out.
    const QRegularExpression statement(QStringLiteral("^(CREATE|GRANT|REVOKE|ALTER) .*;$"));
    const QRegularExpression alice(QStringLiteral("\\balice\\b"));
    ReadmeSql sql;
    for (const QString& raw : text.mid(start, end - start).split('\n')) {
        const QString line = raw.trimmed();
        if (!statement.match(line).hasMatch())
            continue;
        // CREATE DATABASE goes first; any other line naming the README's auditor as a whole word
        // is per auditor; the rest is per database.
        if (line.startsWith("CREATE DATABASE "))
            sql.createDatabase << line;
        else if (alice.match(line).hasMatch())
            sql.perAuditor << line;
        else
            sql.perDatabase << line;
    }
    // The trail line is looked for in the whole README, not only the section: the first indented
    // UPDATE line of the settings table, or empty when none.
    const QRegularExpression requireTrail(QStringLiteral("^ +(UPDATE pellmor\\.pellmor_settings .*;)$"),
                                          QRegularExpression::MultilineOption);
    sql.requireTrail = requireTrail.match(text).captured(1);
    return sql;
}

std::string uniqueDatabaseName()
{
    static std::atomic<int> counter = 0;
    return "audit" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

std::string forServer(const QStringList& statements, const Names& names, const std::string& readmeName)
{
    QString script = statements.join('\n');
    // Every password literal becomes the tests' password, whatever the README shows.
    script.replace(QRegularExpression(QStringLiteral("PASSWORD '[^']*'")),
                   QStringLiteral("PASSWORD '%1'").arg(QString::fromUtf8(kAuditorPassword)));
    // Each inserted name begins with the database name, whose word is followed by digits, so the
    // later word-bound patterns such as audit never match inside a name already put in.
    script.replace(QRegularExpression(QStringLiteral("\\bauditor\\b")), QString::fromStdString(names.group()));
    script.replace(QRegularExpression(QStringLiteral("\\bverifier\\b")), QString::fromStdString(names.verifier()));
    script.replace(QRegularExpression(QStringLiteral("\\balice\\b")),
                   QString::fromStdString(names.auditor(readmeName)));
    script.replace(QRegularExpression(QStringLiteral("\\baudit\\b")), QString::fromStdString(names.database));
    return script.toStdString();
}

Names readmeDatabase(const PgServer& server, const ReadmeSql& readme, const std::string& dataSql,
                     const std::vector<std::string>& auditors)
{
    const Names names{uniqueDatabaseName()};
    server.exec("postgres", forServer(readme.createDatabase, names));
    server.exec(names.database, dataSql);
    // The administrator's first connection through the engine comes after the data and before the
    // grants, so the per-database and per-auditor statements run with the engine's functions and
    // trail in place.
    data::openEngine("Provider=PostgreSQL", server.connectionString(names.database));
    server.exec(names.database, forServer(readme.perDatabase, names));
    for (const std::string& auditor : auditors)
        server.exec(names.database, forServer(readme.perAuditor, names, auditor));
    return names;
}

std::string konfFor(const std::string& connection, const std::string& userPiece)
{
    std::string konf = "[Provider]\nProvider=PostgreSQL\n[Database]\nPfad=" + connection + "\n";
    if (!userPiece.empty())
        konf += "[UID]\nUID=" + userPiece + "\n";
    return konf;
}

std::string tcpPairs(const PgServer& server, const std::string& database)
{
    // The database name goes in unquoted here, unlike in PgServer's strings.
    return ";Data Source=" + server.host() + ";Port=" + std::to_string(server.port())
           + ";Initial Catalog=" + database + ";sslmode=disable";
}

std::string administratorPairs(const PgServer& server, const std::string& database)
{
    const std::string full = server.connectionString(database);
    // Everything from the first ';', that is the full string without "Provider=PostgreSQL", as
    // konfFor's connection expects.
    return full.substr(full.find(';'));
}

std::filesystem::path writeAuditorKonf(const std::filesystem::path& folder, const PgServer& server,
                                       const Names& names, const std::string& readmeName, const QString& konfTool)
{
    const std::filesystem::path konf = folder / ("konf-" + readmeName + ".ini");
    {
        std::ofstream out(konf);
        // The password pair is left empty; set-password fills it in.
        out << konfFor(tcpPairs(server, names.database), ";User ID=" + names.auditor(readmeName) + ";Password=");
    }
    // As the README tells: the stored form is only scrambled.
    std::filesystem::permissions(konf, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The password with a newline, fed twice on standard input.
    const QByteArray typed = QByteArray(kAuditorPassword) + "\n";
    const ToolRun stored =
        runToolProcess(konfTool, {"set-password", QString::fromStdString(konf.string())}, typed + typed);
    // A failed store ends the whole test process with the tool's error output.
    if (stored.exitCode != 0)
        qFatal("set-password failed: %s", stored.err.constData());
    return konf;
}

} // namespace pellmor::test
