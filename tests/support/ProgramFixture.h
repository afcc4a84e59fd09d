// A program directory for one test: konf.ini and a real SQLite database built
// by the test, the program pointed at that directory, and the objects of the
// program entry created in their order.
#pragma once

#include "support/ScriptedDesktop.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

class TDbAccess;
class TPellmor;
class TCheckAuditAction;
class TCrossTab;
class TFormRelData;
class TFormCross2;

namespace pellmor::test {

class ProgramFixture {
public:
    // Writes the database from the SQL script and a konf.ini naming it.
    explicit ProgramFixture(const std::string& schemaSql);
    ~ProgramFixture();

    TempDir dir;
    ScriptedDesktop desktop;
    std::filesystem::path database;

    // The konf.ini that names the fixture's database; extra lines are added to it.
    std::string konfIni(const std::string& extra = {}) const;
    void writeKonfIni(const std::string& text);

    // The program entry up to the message loop: data module, main window
    // (start-up), check dialog. Returns false when the start-up ended the process.
    bool start();
    // The start-up, the check dialog's show handler and a click on the table
    // in its list; throws when the start-up ended the process.
    void startOnTable(const std::string& table);

    std::unique_ptr<TDbAccess> dbAccess;
    std::unique_ptr<TPellmor> pellmor;
    std::unique_ptr<TCheckAuditAction> check;
    std::unique_ptr<TCrossTab> crossTab;
    std::unique_ptr<TFormRelData> relData;
    std::unique_ptr<TFormCross2> cross2;
    int exitCode = -1;
};

} // namespace pellmor::test
