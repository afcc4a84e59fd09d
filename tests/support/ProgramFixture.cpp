#include "support/ProgramFixture.h"

#include "app/Pellmor.h"
#include "app/ProgramDirectory.h"
#include "check/CheckAuditAction.h"
#include "crosstab/CrossTab.h"
#include "data/DbAccess.h"
#include "support/TestDatabase.h"

namespace pellmor::test {

ProgramFixture::ProgramFixture(const std::string& schemaSql)
{
    database = dir.file("audit.db");
    if (!schemaSql.empty())
        runSql(database, schemaSql);
    writeKonfIni(konfIni());
    ui::setProgramDirectory(dir.path());
}

ProgramFixture::~ProgramFixture()
{
    crossTab.reset();
    check.reset();
    pellmor.reset();
    dbAccess.reset();
    ui::setProgramDirectory({});
}

std::string ProgramFixture::konfIni(const std::string& extra) const
{
    return "[Check]\nCheck=Turnusablesung\nCheck1=01\n[Provider]\nProvider=SQLite\n[Database]\nPfad=;Data Source="
           + database.string() + "\n" + extra;
}

void ProgramFixture::writeKonfIni(const std::string& text) { dir.write("konf.ini", text); }

bool ProgramFixture::start()
{
    dbAccess = std::make_unique<TDbAccess>();
    try {
        pellmor = std::make_unique<TPellmor>();
    } catch (const ui::ProcessEnded& ended) {
        exitCode = ended.exitCode;
        return false;
    }
    check = std::make_unique<TCheckAuditAction>();
    crossTab = std::make_unique<TCrossTab>();
    return true;
}

} // namespace pellmor::test
