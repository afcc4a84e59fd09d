// Starts the program's objects like its entry does, on a database of a
// PostgreSQL server as one auditor's role, with the check dialog shown, a
// table selected and the reading type of the auditor's konf.ini.
#pragma once

#include "bench/PostgresBenchServer.h"
#include "bench/ProgramUnderBench.h"

#include <string>

namespace pellmor::bench {

struct PostgresProgramUnderBench : ProgramUnderBench {
    PostgresProgramUnderBench(const PgAddress& server, const std::string& database, const std::string& role,
                              const std::string& table, const std::string& typeCode)
        : ProgramUnderBench(KonfIni{"[Check]\nCheck=Ablesung " + typeCode + "\nCheck1=" + typeCode
                                    + "\n[Provider]\nProvider=PostgreSQL\n[Database]\nPfad="
                                    + programConnection(server, database, role) + "\n"},
                            table)
    {
    }
};

} // namespace pellmor::bench
