// Each right in its own line, so that a script can look for one:
//   Read public.eableablg1: yes
//   Scratch schema alice: exists, CREATE in it: yes
//   CREATE on database audit: no
//   Jet functions (schema pellmor): version 1, current, USAGE: yes
//   Rights: enough for pellmor
#include "PostgresRightsReport.h"

#include "Output.h"

#include "engines/postgres/jet/PostgresJetFunctions.h"

namespace pellmor::konf {
namespace {

const char* yesNo(bool value) { return value ? "yes" : "no"; }

// Fills `lacking` with what the program will miss.
void printTables(const PostgresRights& rights, std::vector<std::string>& lacking)
{
    for (const TableRight& table : rights.tables) {
        if (table.schema.empty()) {
            // Dropped between the listing and the question.
            writeLine(stdout, "Read " + table.name + ": not found");
            continue;
        }
        const std::string name = table.schema + "." + table.name;
        writeLine(stdout, "Read " + name + ": " + yesNo(table.readable));
        if (!table.readable)
            lacking.push_back("cannot read " + name);
    }
}

// The engine makes the schema itself at the first check only when the role
// may create schemas; an auditor's role is not meant to, so the
// administrator's statement is named.
void printScratchSchema(const PostgresRights& rights, std::vector<std::string>& lacking)
{
    const std::string head = "Scratch schema " + rights.role + ": ";
    if (!rights.scratchSchemaExists && rights.mayCreateOnDatabase) {
        writeLine(stdout, head + "missing; the first check makes it (" + rights.role + " has CREATE on database "
                              + rights.database + ")");
    } else if (!rights.scratchSchemaExists) {
        writeLine(stdout, head + "missing, and " + rights.role + " may not create it (no CREATE on database "
                              + rights.database + "); an administrator creates it with: CREATE SCHEMA "
                              + rights.roleInSql + " AUTHORIZATION " + rights.roleInSql + ";");
        lacking.push_back("no scratch schema for TMP1 and TMP2");
    } else if (!rights.mayCreateInScratchSchema) {
        writeLine(stdout, head + "exists, CREATE in it: no; an administrator gives it with: GRANT CREATE ON SCHEMA "
                              + rights.roleInSql + " TO " + rights.roleInSql + ";");
        lacking.push_back("cannot make TMP1 and TMP2 in the scratch schema");
    } else {
        writeLine(stdout, head + "exists, CREATE in it: yes");
    }
}

void printFunctions(const PostgresRights& rights, std::vector<std::string>& lacking)
{
    const std::string head = "Jet functions (schema pellmor): ";
    if (!rights.functionsVersion) {
        writeLine(stdout, head + "not installed");
        lacking.push_back("no Jet functions");
        return;
    }
    const int version = *rights.functionsVersion;
    const std::string ours = std::to_string(data::kPostgresJetFunctionsVersion);
    std::string state = "current";
    if (version < data::kPostgresJetFunctionsVersion) {
        state = "older than this program's " + ours;
        lacking.push_back("Jet functions out of date");
    } else if (version > data::kPostgresJetFunctionsVersion) {
        // A newer program installed them; this one leaves them as they are.
        state = "newer than this program's " + ours;
    }
    writeLine(stdout, head + "version " + std::to_string(version) + ", " + state + ", USAGE: "
                          + yesNo(rights.mayUseFunctions));
    if (!rights.mayUseFunctions)
        lacking.push_back("cannot call the Jet functions (no USAGE on schema pellmor)");
}

} // namespace

bool printPostgresRights(const PostgresRights& rights)
{
    writeLine(stdout, "Server version: " + rights.serverVersion);
    writeLine(stdout, "Role: " + rights.role);
    writeLine(stdout, "Database name: " + rights.database);
    std::vector<std::string> lacking;
    printTables(rights, lacking);
    printScratchSchema(rights, lacking);
    writeLine(stdout, "CREATE on database " + rights.database + ": " + yesNo(rights.mayCreateOnDatabase));
    printFunctions(rights, lacking);
    if (lacking.empty()) {
        writeLine(stdout, "Rights: enough for pellmor");
        return true;
    }
    std::string why;
    for (const std::string& missing : lacking)
        why += (why.empty() ? "" : "; ") + missing;
    writeLine(stdout, "Rights: not enough for pellmor: " + why);
    return false;
}

} // namespace pellmor::konf
